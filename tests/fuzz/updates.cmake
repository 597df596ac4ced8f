# What an update server sends: the version file (and an administrator's update.conf), zip
# archives, signature files (with the key files that check them), and the kernel's route dumps
# that decide reachability.
if(TARGET moorline_updates)
    moorline_fuzz(version_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_file_fuzz.cpp
                  LIBS moorline_updates MAX_LEN 16384)
    moorline_fuzz(zip_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_archive_fuzz.cpp
                  LIBS moorline_updates MAX_LEN 1048576)
    moorline_fuzz(update_signature SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_signature_fuzz.cpp
                  LIBS moorline_updates MAX_LEN 65536)
    moorline_fuzz(route_reachability SOURCES ${CMAKE_CURRENT_LIST_DIR}/route_reachability_fuzz.cpp
                  LIBS moorline_reachability_linux MAX_LEN 65536)
endif()
