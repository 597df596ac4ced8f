# A docked tick of the monitor in moorline-sim with nothing changing: CPU time, fsync calls and
# files replaced per tick, counted by a library preloaded into the simulator (target: no file
# written).
if(TARGET moorline-sim)
    find_package(benchmark REQUIRED)
    add_library(moorline_sync_counter MODULE ${CMAKE_CURRENT_LIST_DIR}/SyncCounter.cpp)
    target_link_libraries(moorline_sync_counter PRIVATE ${CMAKE_DL_LIBS})
    add_executable(sim_bench ${CMAKE_CURRENT_LIST_DIR}/sim_bench.cpp)
    target_link_libraries(sim_bench PRIVATE moorline_testsupport moorline_common
                          moorline_profile_daemon benchmark::benchmark moorline_warnings)
    target_compile_definitions(sim_bench PRIVATE
                               MOORLINE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                               MOORLINE_SYNC_COUNTER="$<TARGET_FILE:moorline_sync_counter>")
    add_dependencies(sim_bench moorline-sim moorline_sync_counter)
    set_target_properties(sim_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
