# A 10,000-record backlog draining to a local log host (targets: under 5 s, under 50 MB, the
# event log file rewritten far fewer times than once per record).
find_package(benchmark REQUIRED)
add_executable(upload_bench ${CMAKE_CURRENT_LIST_DIR}/upload_bench.cpp)
target_link_libraries(upload_bench PRIVATE moorline_bench_main moorline_upload_testsupport moorline_profile_daemon
                      benchmark::benchmark moorline_warnings)
set_target_properties(upload_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
