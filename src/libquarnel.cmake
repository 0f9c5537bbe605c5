# libquarnel: the public cache writer. Built with hidden visibility: only what
# carries QUARNEL_EXPORT leaves the library, and the compression device and
# the code of the static libraries it links stay private to it.
add_library(libquarnel SHARED
    ${CMAKE_CURRENT_SOURCE_DIR}/docbookxslt.h
    ${CMAKE_CURRENT_SOURCE_DIR}/quarnel_export.h
    ${CMAKE_CURRENT_SOURCE_DIR}/xslt_tamsel.cpp
)
set_target_properties(libquarnel PROPERTIES
    OUTPUT_NAME quarnel
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
)
target_compile_definitions(libquarnel PRIVATE QUARNEL_BUILDING_LIBRARY)
target_include_directories(libquarnel PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
)
target_link_libraries(libquarnel PUBLIC Qt5::Core PRIVATE tamselarchive)
target_link_options(libquarnel PRIVATE
    LINKER:--exclude-libs,ALL
    LINKER:--no-undefined
)
install(TARGETS libquarnel EXPORT QuarnelLibraryTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
)
