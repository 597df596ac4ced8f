moorline_fuzz(localized_strings SOURCES ${CMAKE_CURRENT_LIST_DIR}/localized_strings_fuzz.cpp
              LIBS moorline_common MAX_LEN 262144)
