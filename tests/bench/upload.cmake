# A backlog of 10,000 and 100,000 records draining to a local log host (targets for 100,000:
# under 10 s and under 64 MB peak, at the monitor's pace and at the simulator's 100 ms; the
# event log file rewritten a few times, not once per batch of a few hundred records).
find_package(benchmark REQUIRED)
add_executable(upload_bench ${CMAKE_CURRENT_LIST_DIR}/upload_bench.cpp)
target_link_libraries(upload_bench PRIVATE moorline_bench_main moorline_upload_testsupport moorline_profile_daemon
                      benchmark::benchmark moorline_warnings)
set_target_properties(upload_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
