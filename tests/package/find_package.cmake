# A consumer project finds the staged package with find_package(Quarnel),
# links Quarnel::Quarnel, and sees the three programs as imported targets.
#   -DSTAGE -DWORK -DGENERATOR -DMAKE_PROGRAM -DCXX_COMPILER
include(${CMAKE_CURRENT_LIST_DIR}/PackageTestSupport.cmake)

configure_consumer("${CMAKE_CURRENT_LIST_DIR}/consumer-lib" "${WORK}/build")
build_consumer("${WORK}/build" ignored)

# The build tree's run path finds the staged library by itself.
set(LIBRARY_PATH "")
check_store_cache("${WORK}/build/storecache" "${WORK}")

file(STRINGS "${WORK}/build/programs.txt" programs)
foreach(program IN LISTS programs)
    string(FIND "${program}" "${STAGE}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${program} is not a program of the staged prefix")
    endif()
    require_file("${program}")
endforeach()
# The installed vornish5 finds the installed libquarnel by itself.
list(GET programs 0 vornish)
run_or_fail(version "${vornish}" --version)

# The version file takes any 5.x and refuses an older or newer major
# version.
set(probe "${WORK}/version-probe")
file(WRITE "${probe}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.16)
project(QuarnelVersionProbe LANGUAGES CXX)
find_package(Quarnel 5.0 REQUIRED)
foreach(other 4 6)
    find_package(Quarnel ${other} QUIET)
    if(Quarnel_FOUND)
        message(FATAL_ERROR "Quarnel ${Quarnel_VERSION} was taken for version ${other}")
    endif()
endforeach()
]=])
configure_consumer("${probe}" "${probe}/build")
