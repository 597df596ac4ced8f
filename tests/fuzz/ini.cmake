moorline_fuzz(ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_parser.cpp LIBS moorline_ini
              MAX_LEN 65536)
