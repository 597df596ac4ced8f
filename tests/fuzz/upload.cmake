# Untrusted inputs of log upload: the byte stream a monitor sends to the log host, and the
# command lines a log host sends to the monitor.
moorline_fuzz(upload_frame_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/upload_frame_reader_fuzz.cpp
              LIBS moorline_loghost moorline_profile_verbose MAX_LEN 262144)
moorline_fuzz(upload_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/upload_commands_fuzz.cpp
              LIBS moorline_eventlog moorline_profile_verbose)
