# Build-time step of quarnel_add_manual(), run with cmake -P:
#
#   -DVORNISH=<vornish5> -DSOURCE=<document> -DRESOURCE_DIR=<resource tree>
#   -DCHECK=<bool> [-DXINCLUDE=<bool>]
#   -DOUTPUT_DIR=<folder> -DSTAMP=<file>   chunked HTML into the folder
#   -DCACHE_FILE=<file>                    or the whole result into a cache
#   [-DDEPFILE=<file>]                     record the included files there
#
# The result is made aside and moved into place only when vornish5 succeeds,
# so an interrupted or failed run never leaves a half-written manual that
# looks up to date.

cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/QuarnelManualDependencies.cmake)

foreach(required VORNISH SOURCE RESOURCE_DIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "QuarnelRenderManual: ${required} is not set")
    endif()
endforeach()
if(NOT DEFINED CACHE_FILE AND NOT (DEFINED OUTPUT_DIR AND DEFINED STAMP))
    message(FATAL_ERROR "QuarnelRenderManual: set CACHE_FILE, or OUTPUT_DIR and STAMP")
endif()

# The same pages whoever builds them: the chunks are encoded for the locale.
set(ENV{LC_ALL} C.UTF-8)

function(run_vornish work_dir)
    set(command "${VORNISH}" --srcdir "${RESOURCE_DIR}")
    if(CHECK)
        list(APPEND command --check)
    endif()
    if(XINCLUDE)
        list(APPEND command --xinclude)
    endif()
    list(APPEND command ${ARGN} "${SOURCE}")
    execute_process(COMMAND ${command} WORKING_DIRECTORY "${work_dir}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE_RECURSE "${work_dir}")
        message(FATAL_ERROR "vornish5 could not render ${SOURCE} (status ${status})")
    endif()
endfunction()

function(fresh_directory dir)
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
endfunction()

# Make syntax: blanks, '#' and '$' are escaped; paths are absolute.
function(depfile_path path out_var)
    string(REPLACE "$" "$$" path "${path}")
    string(REPLACE "#" "\\#" path "${path}")
    string(REPLACE " " "\\ " path "${path}")
    set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

function(write_depfile output)
    set(xinclude "")
    if(XINCLUDE)
        set(xinclude XINCLUDE)
    endif()
    quarnel_manual_dependencies("${SOURCE}" included ${xinclude})
    depfile_path("${output}" line)
    string(APPEND line ":")
    foreach(file "${SOURCE}" ${included})
        depfile_path("${file}" path)
        string(APPEND line " \\\n  ${path}")
    endforeach()
    file(WRITE "${DEPFILE}" "${line}\n")
endfunction()

if(DEFINED CACHE_FILE)
    get_filename_component(cache_dir "${CACHE_FILE}" DIRECTORY)
    get_filename_component(cache_name "${CACHE_FILE}" NAME)
    # Same name in a folder aside: the suffix chooses the compression.
    set(work_dir "${cache_dir}/.${cache_name}.rendering")
    fresh_directory("${work_dir}")
    run_vornish("${work_dir}" --cache "${work_dir}/${cache_name}")
    file(RENAME "${work_dir}/${cache_name}" "${CACHE_FILE}")
    file(REMOVE_RECURSE "${work_dir}")
    set(output "${CACHE_FILE}")
else()
    set(work_dir "${OUTPUT_DIR}.rendering")
    fresh_directory("${work_dir}")
    run_vornish("${work_dir}")
    file(REMOVE_RECURSE "${OUTPUT_DIR}")
    file(RENAME "${work_dir}" "${OUTPUT_DIR}")
    file(TOUCH "${STAMP}")
    set(output "${STAMP}")
endif()

if(DEFINED DEPFILE)
    write_depfile("${output}")
endif()
