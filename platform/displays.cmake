# Display connections: the DRM/EDID Linux adapter (no extra libraries needed).
add_library(moorline_displays_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/Edid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DrmDisplayRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/DrmChangeMonitor.cpp)
target_include_directories(moorline_displays_linux PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_displays_linux PUBLIC moorline_common PRIVATE moorline_warnings)
