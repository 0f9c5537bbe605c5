# Runs at install time: writes quarnel.pc for the prefix actually installed
# to, so that `cmake --install --prefix DIR` gives a file naming DIR.
#
# Expects QUARNEL_PC_TEMPLATE, QUARNEL_PC_VERSION, QUARNEL_PC_LIBDIR_REL,
# QUARNEL_PC_INCLUDEDIR_REL, QUARNEL_PC_BINDIR_REL and QUARNEL_PC_DATADIR_REL
# (the resource tree; each either relative to the prefix or absolute).

function(quarnel_pc_path dir out_var)
    if(IS_ABSOLUTE "${dir}")
        set(${out_var} "${dir}" PARENT_SCOPE)
    else()
        set(${out_var} "\${prefix}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

set(QUARNEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(PROJECT_VERSION "${QUARNEL_PC_VERSION}")
quarnel_pc_path("${QUARNEL_PC_LIBDIR_REL}" QUARNEL_PC_LIBDIR)
quarnel_pc_path("${QUARNEL_PC_INCLUDEDIR_REL}" QUARNEL_PC_INCLUDEDIR)
quarnel_pc_path("${QUARNEL_PC_BINDIR_REL}" QUARNEL_PC_BINDIR)
quarnel_pc_path("${QUARNEL_PC_DATADIR_REL}" QUARNEL_PC_DATADIR)

if(IS_ABSOLUTE "${QUARNEL_PC_LIBDIR_REL}")
    set(pc_file "$ENV{DESTDIR}${QUARNEL_PC_LIBDIR_REL}/pkgconfig/quarnel.pc")
else()
    set(pc_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUARNEL_PC_LIBDIR_REL}/pkgconfig/quarnel.pc")
endif()

message(STATUS "Installing: ${pc_file}")
configure_file("${QUARNEL_PC_TEMPLATE}" "${pc_file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_file}")
