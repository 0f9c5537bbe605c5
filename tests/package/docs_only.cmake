# A project declared with project(docs NONE) finds the package and renders
# its manual with neither a C++ compiler nor Qt 5: Qt5_DIR names a Qt 5
# package that fails when it is looked up, and the compiler does not
# exist. The manual installs as its own component, and
# only it. A C++ project that asks for the programs only looks up no Qt
# either, and one that asks for the library gets it.
#   -DSTAGE -DWORK -DGENERATOR -DMAKE_PROGRAM -DCXX_COMPILER
include(${CMAKE_CURRENT_LIST_DIR}/PackageTestSupport.cmake)

set(fake_qt "-DQt5_DIR=${CMAKE_CURRENT_LIST_DIR}/fake-qt/lib/cmake/Qt5")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
run_or_fail(out ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/consumer-docs" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=/nonexistent/c++
    -DCMAKE_C_COMPILER=/nonexistent/cc
    -DCMAKE_PREFIX_PATH=${STAGE} "${fake_qt}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(out MATCHES "CMake (Deprecation )?Warning( \\(dev\\))? at")
    message(FATAL_ERROR "Configuring the project warned:\n${out}")
endif()
build_consumer("${build}" ignored)
file(READ "${build}/guide/first.html" html)
if(NOT html MATCHES "included-marker")
    message(FATAL_ERROR "The included chapter is missing from its page")
endif()

set(installed "${WORK}/installed")
run_or_fail("" ${CMAKE_COMMAND} --install "${build}" --prefix "${installed}" --component doc)
file(GLOB_RECURSE files RELATIVE "${installed}" "${installed}/*")
list(SORT files)
set(expected share/doc/QuarnelDocsConsumer/guide/first.html share/doc/QuarnelDocsConsumer/guide/index.html
    share/doc/QuarnelDocsConsumer/guide/tamsel-pane.js
    share/doc/QuarnelDocsConsumer/guide/tamsel-search-index.js share/doc/QuarnelDocsConsumer/guide/tamsel-search.js
    share/doc/QuarnelDocsConsumer/guide/tamsel.css)
list(FILTER files EXCLUDE REGEX "\\.(png|svg)$")
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "The doc component installed ${files} instead of ${expected}")
endif()

# A C++ project chooses with COMPONENTS: the programs alone need no Qt,
# the library brings it, and a component that does not exist fails.
function(probe name components expect_library)
    set(probe "${WORK}/${name}")
    file(WRITE "${probe}/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(QuarnelComponentProbe LANGUAGES CXX)
find_package(Quarnel 5 REQUIRED COMPONENTS ${components})
if(NOT TARGET Quarnel::vornish5 OR NOT COMMAND quarnel_add_manual)
    message(FATAL_ERROR \"The programs are missing\")
endif()
set(has_library FALSE)
if(TARGET Quarnel::Quarnel)
    set(has_library TRUE)
endif()
if(NOT has_library STREQUAL ${expect_library})
    message(FATAL_ERROR \"Quarnel::Quarnel there: \${has_library}, expected ${expect_library}\")
endif()
")
    configure_consumer("${probe}" "${probe}/build" ${ARGN})
endfunction()
probe(programs Programs FALSE "${fake_qt}")
probe(library "Programs Library" TRUE)

set(probe "${WORK}/unknown")
file(WRITE "${probe}/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(QuarnelComponentProbe NONE)
find_package(Quarnel 5 REQUIRED COMPONENTS Programs Manuals)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${probe}" -B "${probe}/build" "-DCMAKE_PREFIX_PATH=${STAGE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "Manuals")
    message(FATAL_ERROR "An unknown component was accepted:\n${out}\n${err}")
endif()
