# One forced refresh of a recorded 20-device dock bus (target: at most 2 ms).
find_package(benchmark REQUIRED)
add_executable(usbprobe_bench ${CMAKE_CURRENT_LIST_DIR}/usbprobe_bench.cpp)
target_link_libraries(usbprobe_bench PRIVATE moorline_bench_main moorline_usbprobe moorline_usb_replay
                      moorline_profile_daemon benchmark::benchmark moorline_warnings)
target_compile_definitions(usbprobe_bench PRIVATE MOORLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(usbprobe_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(usbprobe_bench moorline_usb_vendors)
