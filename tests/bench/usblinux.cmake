# A forced refresh of the 20-device dock bus through the libusb adapter on a umockdev testbed
# whose device nodes answer as the recorded devices: a connection's first refresh, and the
# steady state (target: at most 2 ms CPU and no device I/O). Runs itself under
# umockdev-wrapper.
if(TARGET moorline_umockdev_emulation)
    find_package(benchmark REQUIRED)
    add_executable(usblinux_bench ${CMAKE_CURRENT_LIST_DIR}/usblinux_bench.cpp)
    target_link_libraries(usblinux_bench PRIVATE moorline_usb_linux moorline_usbprobe
                          moorline_umockdev_emulation moorline_testsupport moorline_profile_daemon
                          benchmark::benchmark moorline_warnings)
    target_compile_definitions(usblinux_bench PRIVATE MOORLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(usblinux_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
