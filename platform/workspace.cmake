# Workspace port: logind's sleep and wake on the system bus. The fake is header-only
# (platform/fake/FakeWorkspace.h).
add_library(moorline_workspace_linux STATIC ${CMAKE_CURRENT_LIST_DIR}/linux/LogindWorkspace.cpp)
target_include_directories(moorline_workspace_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_workspace_linux PUBLIC moorline_dbus
                      PRIVATE PkgConfig::SDBUSCPP moorline_warnings)

# The desktop session's workspace of the tray application: opening files with xdg-open.
add_library(moorline_desktop_linux STATIC ${CMAKE_CURRENT_LIST_DIR}/linux/DesktopWorkspace.cpp)
target_include_directories(moorline_desktop_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_desktop_linux PUBLIC moorline_common PRIVATE moorline_warnings)
