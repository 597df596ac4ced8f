# UserDefaults port: a program's own booleans in a property list file. The fake is header-only
# (platform/fake/FakeUserDefaults.h).
add_library(moorline_user_defaults STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/PropertyListUserDefaults.cpp)
target_include_directories(moorline_user_defaults PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_user_defaults PUBLIC moorline_common PRIVATE moorline_warnings)
