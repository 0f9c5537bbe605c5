# A consumer compiled with the flags of pkg-config's quarnel.pc from the
# staged prefix.
#   -DSTAGE -DWORK -DCXX_COMPILER -DPKG_CONFIG
include(${CMAKE_CURRENT_LIST_DIR}/PackageTestSupport.cmake)

file(GLOB_RECURSE pc_files "${STAGE}/*/quarnel.pc")
list(LENGTH pc_files count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one quarnel.pc below ${STAGE}, found: ${pc_files}")
endif()
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")

run_or_fail(requires "${PKG_CONFIG}" --print-requires quarnel)
if(NOT requires MATCHES "Qt5Core")
    message(FATAL_ERROR "quarnel.pc requires ${requires} instead of Qt5Core")
endif()
run_or_fail(cflags "${PKG_CONFIG}" --cflags quarnel)
if(NOT cflags MATCHES "-I${STAGE}/include")
    message(FATAL_ERROR "The compile flags ${cflags} do not name ${STAGE}/include")
endif()
run_or_fail(libs "${PKG_CONFIG}" --libs quarnel)
run_or_fail(libdir "${PKG_CONFIG}" --variable=libdir quarnel)
string(STRIP "${libdir}" libdir)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# Qt 5 wants position-independent code of its users; its own .pc leaves
# that to them.
run_or_fail("" "${CXX_COMPILER}" -std=c++17 -fPIC
    "${CMAKE_CURRENT_LIST_DIR}/consumer-lib/storecache.cpp" ${cflags} ${libs}
    -o "${WORK}/storecache")

set(LIBRARY_PATH "${libdir}")
check_store_cache("${WORK}/storecache" "${WORK}")

# A build system that runs the renderer finds it and its resource tree.
foreach(variable vornish5 datadir)
    run_or_fail(value "${PKG_CONFIG}" --variable=${variable} quarnel)
    string(STRIP "${value}" ${variable})
endforeach()
if(NOT vornish5 STREQUAL "${STAGE}/bin/vornish5" OR NOT EXISTS "${vornish5}")
    message(FATAL_ERROR "--variable=vornish5 gives ${vornish5}, not the staged ${STAGE}/bin/vornish5")
endif()
if(NOT datadir STREQUAL "${STAGE}/share/orbel5/quarnel" OR NOT IS_DIRECTORY "${datadir}/customization")
    message(FATAL_ERROR "--variable=datadir gives ${datadir}, not the staged resource tree")
endif()
