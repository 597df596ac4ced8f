moorline_fuzz(edid SOURCES ${CMAKE_CURRENT_LIST_DIR}/edid_fuzz.cpp LIBS moorline_displays_linux)
