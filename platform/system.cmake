# Clock, console users and service manager: the Linux adapters and the fakes.
add_library(moorline_system_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/SystemClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/LoginConsoleUsers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/SystemdServiceManager.cpp
)
target_include_directories(moorline_system_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_system_linux PUBLIC moorline_common PRIVATE PkgConfig::SYSTEMD
                      moorline_warnings)

add_library(moorline_system_fake STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeClock.cpp
)
target_include_directories(moorline_system_fake PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_system_fake PRIVATE moorline_warnings)
