# Untrusted inputs of dock recognition and the event log: model files and their index from the
# update server, and the event log file.
# Their largest inputs: the monitor's limits for a model file and the index, and an event log
# of a few thousand records.
moorline_fuzz(dock_model_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/dock_model_file_fuzz.cpp
              LIBS moorline_dock moorline_profile_verbose MAX_LEN 4194304 DICT plist.dict)
moorline_fuzz(dock_model_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/dock_model_index_fuzz.cpp
              LIBS moorline_dock moorline_profile_verbose MAX_LEN 262144)
moorline_fuzz(eventlog_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/eventlog_reader_fuzz.cpp
              LIBS moorline_eventlog moorline_profile_verbose MAX_LEN 4194304 DICT json.dict)
