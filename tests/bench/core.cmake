# The monitor's idle tick: CPU time per tick (settings reload included) and resident memory.
find_package(benchmark REQUIRED)
add_executable(core_bench ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp)
target_link_libraries(core_bench PRIVATE moorline_bench_main moorline_monitor_core moorline_monitor_status
                      moorline_system_fake
                      moorline_testsupport moorline_common moorline_profile_daemon
                      benchmark::benchmark moorline_warnings)
set_target_properties(core_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
