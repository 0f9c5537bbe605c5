# Configures the fuzz folder as a project of its own with clang++ and builds
# its targets: run by the test fixture "fuzz.build" of a build made with
# another compiler.
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DCLANGXX=... [-DQT5_DIR=...] -P buildfuzzers.cmake
# QT5_DIR passes on the Qt that the main build found.
foreach(var SOURCE_DIR BINARY_DIR CLANGXX)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "buildfuzzers.cmake needs -D${var}=...")
    endif()
endforeach()

set(qt_option)
if(QT5_DIR)
    set(qt_option -DQt5_DIR=${QT5_DIR})
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
        -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ${qt_option}
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz targets failed")
endif()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${cores}
    RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the fuzz targets failed")
endif()
