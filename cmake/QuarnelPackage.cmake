# The package other projects use: a CMake config package with imported
# targets, a pkg-config file, and the quarnel_add_manual() function, which
# this tree uses for its own manual too. Included from the top level after
# the programs and the resource tree are defined.

include(CMakePackageConfigHelpers)

set(quarnel_package_dir ${CMAKE_CURRENT_LIST_DIR})
set(quarnel_package_build_dir ${CMAKE_BINARY_DIR}/cmake)

set(QUARNEL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quarnel)

# Consumers see the library as Quarnel::Quarnel and the programs under
# their own names; this tree uses the same names through aliases, so that
# quarnel_add_manual() works alike inside and outside it.
set_target_properties(libquarnel PROPERTIES EXPORT_NAME Quarnel)
add_library(Quarnel::Quarnel ALIAS libquarnel)
foreach(program vornish5 plimble5 tessaly)
    add_executable(Quarnel::${program} ALIAS ${program})
endforeach()

# Installed programs find the installed libquarnel wherever the prefix is
# (a staged or private prefix has no entry in the loader's search path);
# a system library directory needs no run path.
file(RELATIVE_PATH quarnel_bin_to_lib
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} quarnel_system_libdir)
if(quarnel_system_libdir EQUAL -1)
    set_target_properties(vornish5 PROPERTIES INSTALL_RPATH "$ORIGIN/${quarnel_bin_to_lib}")
endif()

# --- CMake config package ---------------------------------------------------

# Two export files: the programs need nothing of their users, while the
# library brings its Qt 5 Core dependency, which a documentation-only
# project has no reason to install.
install(EXPORT QuarnelProgramsTargets
    NAMESPACE Quarnel::
    DESTINATION ${QUARNEL_CMAKE_INSTALL_DIR}
)
install(EXPORT QuarnelLibraryTargets
    NAMESPACE Quarnel::
    DESTINATION ${QUARNEL_CMAKE_INSTALL_DIR}
)

configure_package_config_file(${quarnel_package_dir}/QuarnelConfig.cmake.in
    ${quarnel_package_build_dir}/QuarnelConfig.cmake
    INSTALL_DESTINATION ${QUARNEL_CMAKE_INSTALL_DIR}
    PATH_VARS CMAKE_INSTALL_INCLUDEDIR QUARNEL_INSTALL_DATADIR
)
write_basic_package_version_file(${quarnel_package_build_dir}/QuarnelConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion
)
install(FILES
        ${quarnel_package_build_dir}/QuarnelConfig.cmake
        ${quarnel_package_build_dir}/QuarnelConfigVersion.cmake
        ${quarnel_package_dir}/QuarnelAddManual.cmake
        ${quarnel_package_dir}/QuarnelManualDependencies.cmake
        ${quarnel_package_dir}/QuarnelRenderManual.cmake
    DESTINATION ${QUARNEL_CMAKE_INSTALL_DIR}
)

# --- pkg-config -------------------------------------------------------------

# Written at install time, for the prefix really installed to.
install(CODE "
    set(QUARNEL_PC_TEMPLATE \"${quarnel_package_dir}/quarnel.pc.in\")
    set(QUARNEL_PC_VERSION \"${PROJECT_VERSION}\")
    set(QUARNEL_PC_LIBDIR_REL \"${CMAKE_INSTALL_LIBDIR}\")
    set(QUARNEL_PC_INCLUDEDIR_REL \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(QUARNEL_PC_BINDIR_REL \"${CMAKE_INSTALL_BINDIR}\")
    set(QUARNEL_PC_DATADIR_REL \"${QUARNEL_INSTALL_DATADIR}\")
    include(\"${quarnel_package_dir}/QuarnelWritePkgConfig.cmake\")
")

# --- quarnel_add_manual() in this tree --------------------------------------

# Manuals of this tree are rendered with the build tree's resource tree,
# once it is in place, and again when one of its stylesheets changes.
include(${quarnel_package_dir}/QuarnelAddManual.cmake)
set(Quarnel_RESOURCE_DIR ${QUARNEL_BUILD_DATADIR})
file(GLOB quarnel_source_stylesheets ${PROJECT_SOURCE_DIR}/data/customization/*.xsl)
set(QUARNEL_MANUAL_DEPENDS quarnel_resources ${quarnel_source_stylesheets})
