# Dock recognition over 50 models and a 30-device bus (target: at most 1 ms), and the load
# of such a database.
find_package(benchmark REQUIRED)
add_executable(dock_bench ${CMAKE_CURRENT_LIST_DIR}/dock_bench.cpp)
target_link_libraries(dock_bench PRIVATE moorline_bench_main moorline_dock moorline_profile_daemon
                      benchmark::benchmark moorline_warnings)
set_target_properties(dock_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
