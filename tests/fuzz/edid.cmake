# An EDID with all its extension blocks: 256 blocks of 128 bytes.
moorline_fuzz(edid SOURCES ${CMAKE_CURRENT_LIST_DIR}/edid_fuzz.cpp LIBS moorline_displays_linux
              MAX_LEN 32768)
