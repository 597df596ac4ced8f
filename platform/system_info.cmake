# Host name and operating-system name: the Linux adapter and the fixed-value fake.
add_library(moorline_system_info_linux STATIC ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxSystemInfo.cpp)
target_include_directories(moorline_system_info_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_system_info_linux PRIVATE moorline_warnings)

add_library(moorline_system_info_fake INTERFACE)
target_include_directories(moorline_system_info_fake INTERFACE ${PROJECT_SOURCE_DIR})
