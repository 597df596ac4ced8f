# Network tools port: the shared texts, the rtnetlink adapter and the scripted fake.
add_library(moorline_network_port STATIC ${CMAKE_CURRENT_LIST_DIR}/NetworkTools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkToolsText.cpp)
target_include_directories(moorline_network_port PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_network_port PRIVATE moorline_warnings)

add_library(moorline_network_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/HardwarePortPlanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/SysfsNetFacts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/NetlinkRoute.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxNetworkTools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/NetworkManagerBus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/NetworkManagerLinks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/NetworkManagerRecord.cpp)
target_link_libraries(moorline_network_linux PUBLIC moorline_network_port moorline_dbus
                      PkgConfig::NLROUTE PRIVATE PkgConfig::SDBUSCPP moorline_usb_sysfs
                      moorline_warnings)

add_library(moorline_network_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/fake/FakeNetworkTools.cpp)
target_link_libraries(moorline_network_fake PUBLIC moorline_network_port PRIVATE moorline_warnings)
