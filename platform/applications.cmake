# Running applications: each program's bundle identifier as a D-Bus name with its Quit method
# (the monitor on the system bus, the tray application on the session bus), and the agent
# unload of the tray application. The fake is header-only
# (platform/fake/FakeRunningApplications.h).
add_library(moorline_applications_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/ApplicationBusName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/LoginAgentServiceManager.cpp
)
target_include_directories(moorline_applications_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_applications_linux PUBLIC moorline_dbus
                      PRIVATE PkgConfig::SDBUSCPP moorline_warnings)
