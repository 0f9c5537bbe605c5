# Installs the already built project into a fresh staged prefix, the one the
# consumer tests build against.
#   -DBUILD_DIR=<this build tree> -DSTAGE=<prefix>
include(${CMAKE_CURRENT_LIST_DIR}/PackageTestSupport.cmake)

file(REMOVE_RECURSE "${STAGE}")
run_or_fail("" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGE}")
require_file("${STAGE}/include/docbookxslt.h")
require_file("${STAGE}/include/quarnel_export.h")
