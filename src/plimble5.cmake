# plimble5, the validation wrapper: runs vornish5 in checking mode. It needs
# nothing but Qt 5 Core and its own copy of the logging category.
add_executable(plimble5
    ${CMAKE_CURRENT_SOURCE_DIR}/plimble5.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/plimble5_spool.h
    ${CMAKE_CURRENT_SOURCE_DIR}/plimble5_spool.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/loggingcategory.h
    ${QUARNEL_LOGGING_SOURCES}
)
target_include_directories(plimble5 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(plimble5 PRIVATE Qt5::Core)
install(TARGETS plimble5 EXPORT QuarnelProgramsTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
