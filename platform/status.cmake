# The monitor's status: the value with its JSON form, and its D-Bus publisher (the monitor) and
# reader (moorlinectl).
add_library(moorline_status STATIC ${CMAKE_CURRENT_LIST_DIR}/MonitorStatus.cpp)
target_include_directories(moorline_status PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_status PUBLIC moorline_common PRIVATE moorline_warnings)

add_library(moorline_status_dbus STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/StatusProperties.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DbusStatusPublisher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DbusStatusReader.cpp
)
target_include_directories(moorline_status_dbus PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_status_dbus PUBLIC moorline_status
                      PRIVATE PkgConfig::SDBUSCPP moorline_warnings)
