# tessaly, the language index generator. It stands alone on Qt 5 Core; its
# pieces form an object library so that the tests and the fuzz target of the
# catalogue scanner build the very same code.
add_library(tessalyparts OBJECT
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_langlist.h
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_langlist.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_catalogue.h
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_catalogue.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_custom.h
    ${CMAKE_CURRENT_SOURCE_DIR}/tessaly_custom.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/openwithoutwaiting.h
    ${CMAKE_CURRENT_SOURCE_DIR}/openwithoutwaiting.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/loggingcategory.h
    ${QUARNEL_LOGGING_SOURCES}
)
target_include_directories(tessalyparts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessalyparts PUBLIC Qt5::Core)

add_executable(tessaly ${CMAKE_CURRENT_SOURCE_DIR}/tessaly.cpp $<TARGET_OBJECTS:tessalyparts>)
target_include_directories(tessaly PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessaly PRIVATE Qt5::Core)
install(TARGETS tessaly EXPORT QuarnelProgramsTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
