# 500 simulated monitors upload 200 records each through moorline-loghost into a local
# PostgreSQL server (targets: at least 20,000 records stored per second, the host under 100 MB,
# every record stored once).
find_package(benchmark REQUIRED)
add_executable(loghost_bench ${CMAKE_CURRENT_LIST_DIR}/loghost_bench.cpp)
target_link_libraries(loghost_bench PRIVATE moorline_bench_main moorline_fleetstore moorline_upload_testsupport
                      moorline_profile_daemon benchmark::benchmark moorline_warnings)
set_target_properties(loghost_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
