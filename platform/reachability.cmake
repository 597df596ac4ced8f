# Reachability port: a default route through an interface that is up, from rtnetlink. The
# fake is header-only (platform/fake/FakeReachability.h).
add_library(moorline_reachability_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/RouteReachability.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/NetlinkReachability.cpp)
target_include_directories(moorline_reachability_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_reachability_linux PUBLIC moorline_common
                      PRIVATE moorline_warnings)
