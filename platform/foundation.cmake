# Ports of the shared foundation. The Linux adapters of StandardDirectories and ScriptRunner are
# a library of their own, linked by the programs whose main.cpp builds them (the foundation
# itself builds no adapter); the D-Bus notification center is a library of its own so that only
# programs that use the bus link sdbus-c++; the fakes serve the tests of every area.
add_library(moorline_foundation_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxStandardDirectories.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxScriptRunner.cpp
)
target_include_directories(moorline_foundation_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_foundation_linux PUBLIC moorline_common PRIVATE moorline_warnings)
# The layout's program paths follow the install prefix the build is configured with.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxStandardDirectories.cpp
             TARGET_DIRECTORY moorline_foundation_linux APPEND PROPERTY COMPILE_DEFINITIONS
             MOORLINE_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}")

# The fake layout is the Linux one under a temporary root.
add_library(moorline_foundation_fake INTERFACE)
target_link_libraries(moorline_foundation_fake INTERFACE moorline_foundation_linux)

# The distributed notification center over the D-Bus system bus, and the connection servicing
# that every D-Bus adapter shares.
add_library(moorline_dbus STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/BusConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DbusNotificationCenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DbusPeer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/SuiteAdministrators.cpp
)
target_include_directories(moorline_dbus PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_dbus PUBLIC moorline_common PRIVATE PkgConfig::SDBUSCPP
                      moorline_warnings)
