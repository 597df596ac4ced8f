# The property-list parser behind every settings and model file.
moorline_fuzz(plist
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PropertyListFuzz.cpp
    LIBS moorline_common PkgConfig::PLIST moorline_profile_verbose
    MAX_LEN 4194304 DICT plist.dict) # a model file's limit
# The scan that counts the event log's records without parsing them.
moorline_fuzz(eventlog_count
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/eventlog_count_fuzz.cpp
    LIBS moorline_common moorline_profile_verbose MAX_LEN 1048576)
