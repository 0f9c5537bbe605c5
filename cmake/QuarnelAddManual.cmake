# quarnel_add_manual(TARGET name SOURCE index.docbook
#                    [DESTINATION dir] [INSTALL_COMPONENT component]
#                    [CACHE file] [CHECK] [XINCLUDE])
#
# Renders a DocBook manual at build time with vornish5 (Quarnel::vornish5).
#
#   TARGET       name of the custom target, built by default ("all")
#   SOURCE       the main document, relative to the current source directory
#   CACHE        store the whole result compressed in this file (relative to
#                the current binary directory; its suffix .gz, .bz2, .xz or
#                .zst picks the compression) instead of writing HTML
#   CHECK        validate the document with xmllint before rendering; an
#                invalid document fails the build
#   XINCLUDE     make the document's XIncludes (vornish5 --xinclude) before
#                it is validated and rendered; one that fails fails the build
#   DESTINATION  where "install" puts the result, by default
#                ${CMAKE_INSTALL_DOCDIR}/<name> (share/doc/<project>/<name>
#                in a project without a language that has not set it)
#   INSTALL_COMPONENT  the install component of the result, so that a
#                packager can put the manual into a package of its own
#                (cmake --install <dir> --component <component>)
#
# Needs no compiler: a project declared with project(docs NONE) may render
# its manual.
#
# Without CACHE the chunked HTML lands in ${CMAKE_CURRENT_BINARY_DIR}/<name>/,
# a folder of its own that is replaced whole on each run, so that pages of
# chunks that no longer exist do not linger; <name>.stamp marks the run.
#
# The manual is rendered again when the document, a file it pulls in through
# an external entity (<!ENTITY name SYSTEM "file">, also in parameter
# entities and in included files) or, with XINCLUDE, through an XInclude
# (<xi:include href="file"/>, parse="text" too), or vornish5 changes. With Ninja each run
# finds the included files and records them in a depfile (<name>.d), unless
# the manual lies below a path that a depfile cannot name. Otherwise, and
# with the other generators, they are found at configure time, and CMake runs
# again when one of them changes, so that an include added or removed is
# seen; the Makefile generators keep every file a depfile ever named, and a
# removed include would have the manual rendered on every build.
#
# Variables read:
#   Quarnel_RESOURCE_DIR    the resource tree vornish5 renders with (set by
#                           find_package(Quarnel) to the installed one)
#   QUARNEL_MANUAL_DEPENDS  further targets or files every manual depends on
#
# The pages are written in UTF-8 whatever the locale of the build is, so that
# a manual does not change with the machine it is built on.

include_guard(GLOBAL)
# GNUInstallDirs warns in a project without a language, where it cannot
# tell the library directory; the manual only needs the documentation one.
get_property(_quarnel_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(_quarnel_languages AND NOT _quarnel_languages STREQUAL "NONE")
    include(GNUInstallDirs)
endif()
unset(_quarnel_languages)
include(${CMAKE_CURRENT_LIST_DIR}/QuarnelManualDependencies.cmake)

set(_QUARNEL_RENDER_MANUAL_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuarnelRenderManual.cmake)

# Ninja reads a depfile name up to the first character that its syntax
# has no escape for (a quote, for one): a manual below such a path would
# depend on files that never exist and be rendered on every build. Its
# includes are then found at configure time, as for the other generators.
function(_quarnel_manual_use_depfile source out_var)
    set(${out_var} FALSE PARENT_SCOPE)
    if(NOT CMAKE_GENERATOR MATCHES "Ninja")
        return()
    endif()
    get_filename_component(source_dir "${source}" DIRECTORY)
    foreach(path IN ITEMS "${source_dir}" "${CMAKE_CURRENT_BINARY_DIR}")
        if(path MATCHES "[\"'&*<>?\\^`|\t\n]")
            return()
        endif()
    endforeach()
    set(${out_var} TRUE PARENT_SCOPE)
endfunction()

# Policies are recorded when a function is defined: the depfile paths are
# absolute, which CMP0116's new behaviour reads as they are.
cmake_policy(PUSH)
if(POLICY CMP0116)
    cmake_policy(SET CMP0116 NEW)
endif()

function(quarnel_add_manual)
    cmake_parse_arguments(PARSE_ARGV 0 arg "CHECK;XINCLUDE" "TARGET;SOURCE;DESTINATION;CACHE;INSTALL_COMPONENT" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quarnel_add_manual: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_TARGET OR NOT arg_SOURCE)
        message(FATAL_ERROR "quarnel_add_manual: TARGET and SOURCE are required")
    endif()
    if(NOT TARGET Quarnel::vornish5)
        message(FATAL_ERROR "quarnel_add_manual: Quarnel::vornish5 is not defined (find_package(Quarnel) first)")
    endif()
    if(NOT Quarnel_RESOURCE_DIR OR NOT IS_DIRECTORY "${Quarnel_RESOURCE_DIR}/customization")
        message(FATAL_ERROR "quarnel_add_manual: Quarnel_RESOURCE_DIR (${Quarnel_RESOURCE_DIR}) "
            "names no resource tree")
    endif()

    get_filename_component(source "${arg_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "quarnel_add_manual: the document ${source} does not exist")
    endif()

    set(name ${arg_TARGET})
    set(html_dir "")
    set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${name}.d")
    set(render_args -DVORNISH=$<TARGET_FILE:Quarnel::vornish5>
        -DSOURCE=${source} -DRESOURCE_DIR=${Quarnel_RESOURCE_DIR} -DCHECK=${arg_CHECK}
        -DXINCLUDE=${arg_XINCLUDE})
    if(arg_CACHE)
        get_filename_component(output "${arg_CACHE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        list(APPEND render_args -DCACHE_FILE=${output})
        set(comment "Rendering the manual ${name} into ${output}")
    else()
        set(html_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}")
        set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
        list(APPEND render_args -DOUTPUT_DIR=${html_dir} -DSTAMP=${output})
        set(comment "Rendering the manual ${name} into ${html_dir}")
    endif()

    set(depends "${source}" Quarnel::vornish5 "${_QUARNEL_RENDER_MANUAL_SCRIPT}" ${QUARNEL_MANUAL_DEPENDS})
    set(depfile_args "")
    _quarnel_manual_use_depfile("${source}" use_depfile)
    if(use_depfile)
        list(APPEND render_args -DDEPFILE=${depfile})
        set(depfile_args DEPFILE "${depfile}")
    else()
        set(xinclude "")
        if(arg_XINCLUDE)
            set(xinclude XINCLUDE)
        endif()
        quarnel_manual_dependencies("${source}" included ${xinclude})
        list(APPEND depends ${included})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" ${included})
    endif()

    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} ${render_args} -P "${_QUARNEL_RENDER_MANUAL_SCRIPT}"
        DEPENDS ${depends}
        ${depfile_args}
        COMMENT "${comment}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS "${output}")
    if(html_dir)
        # "clean" takes the pages too, not only the stamp.
        set_property(TARGET ${name} APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${html_dir}")
    endif()

    set(destination "${arg_DESTINATION}")
    if(NOT destination AND DEFINED CMAKE_INSTALL_DOCDIR)
        set(destination "${CMAKE_INSTALL_DOCDIR}/${name}")
    elseif(NOT destination)
        set(destination "share/doc/${PROJECT_NAME}/${name}")
    endif()
    set(component_args "")
    if(arg_INSTALL_COMPONENT)
        set(component_args COMPONENT "${arg_INSTALL_COMPONENT}")
    endif()
    if(arg_CACHE)
        install(FILES "${output}" DESTINATION "${destination}" ${component_args})
    else()
        install(DIRECTORY "${html_dir}/" DESTINATION "${destination}" ${component_args})
    endif()
endfunction()

cmake_policy(POP)
