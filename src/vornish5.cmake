# The transformer program: command line, input check, xmllint validation
# and writing the result (whole, per chunk, or into a cache file).
add_executable(vornish5
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_common.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_common.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_docbook5.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_docbook5.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_stdin.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_output.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_stringparam.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_stringparam.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_jobs.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_jobs.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_outputdir.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_outputdir.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/search_index.h
    ${CMAKE_CURRENT_SOURCE_DIR}/search_index_p.h
    ${CMAKE_CURRENT_SOURCE_DIR}/search_index.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/search_page.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/search_terms.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/search_batches.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_progress.h
    ${CMAKE_CURRENT_SOURCE_DIR}/vornish_progress.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/confinedwrite.h
    ${CMAKE_CURRENT_SOURCE_DIR}/confinedwrite.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/openwithoutwaiting.h
    ${CMAKE_CURRENT_SOURCE_DIR}/openwithoutwaiting.cpp
)
# The search index reads the pages on threads of its own.
find_package(Threads REQUIRED)
# The logging category comes from quarnelcore, whose copy is linked in
# statically, so the program carries its own accessor.
target_link_libraries(vornish5 PRIVATE
    quarnelcore
    Qt5::Core
    PkgConfig::LIBXML2
    PkgConfig::LIBXSLT
    PkgConfig::LIBEXSLT
    libquarnel
    Threads::Threads
)
if(TARGET mimalloc)
    # Nothing in the program names mimalloc: keep it among the libraries
    # the program needs, so that its malloc comes before the C library's.
    target_link_options(vornish5 PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(vornish5 PRIVATE mimalloc)
endif()
install(TARGETS vornish5 EXPORT QuarnelProgramsTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
