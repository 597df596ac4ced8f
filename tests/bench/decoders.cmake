# One forced refresh of a 20-device bus whose functions carry class-specific descriptors
# (HID with report descriptors, audio, video, communications, smart card, firmware upgrade).
find_package(benchmark REQUIRED)
add_executable(decoders_bench ${CMAKE_CURRENT_LIST_DIR}/decoders_bench.cpp)
target_link_libraries(decoders_bench PRIVATE moorline_bench_main moorline_usbprobe moorline_usb_replay
                      moorline_profile_daemon benchmark::benchmark moorline_warnings)
target_compile_definitions(decoders_bench PRIVATE MOORLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(decoders_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
