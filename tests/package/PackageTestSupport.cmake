# Helpers of the package tests, which run as cmake -P scripts against the
# project installed into a staged prefix.

# Runs a command and fails the test, with its output, when it does not end
# with status 0. The output is kept in out_var when one is named.
function(run_or_fail out_var)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " shown "${ARGN}")
        message(FATAL_ERROR "'${shown}' failed (${status}):\n${out}\n${err}")
    endif()
    if(out_var)
        set(${out_var} "${out}${err}" PARENT_SCOPE)
    endif()
endfunction()

# Configures a consumer project the way its maintainer would, with the same
# generator and compiler as this build, seeing only the staged prefix.
function(configure_consumer source build)
    file(REMOVE_RECURSE "${build}")
    run_or_fail("" ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
        -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DCMAKE_PREFIX_PATH=${STAGE}
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        ${ARGN})
endfunction()

function(build_consumer build out_var)
    run_or_fail(out ${CMAKE_COMMAND} --build "${build}" --parallel 4 ${ARGN})
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Runs the consumer program that stores a cache and compares what the cache
# holds, decompressed, with the expected text.
function(check_store_cache program work)
    set(cache "${work}/stored.cache.gz")
    file(REMOVE "${cache}")
    run_or_fail("" ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${LIBRARY_PATH}" "${program}" "${cache}")
    run_or_fail(stored gzip -dc "${cache}")
    file(READ "${CMAKE_CURRENT_LIST_DIR}/consumer-lib/expected.txt" expected)
    if(NOT stored STREQUAL expected)
        message(FATAL_ERROR "The cache holds\n${stored}\ninstead of\n${expected}")
    endif()
endfunction()

function(require_file file)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} does not exist")
    endif()
endfunction()
