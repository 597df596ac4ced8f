# Untrusted input of the fleet log store: record payloads and sender names from any monitor.
moorline_fuzz(fleet_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/fleet_record_fuzz.cpp
              LIBS moorline_fleetstore moorline_profile_verbose MAX_LEN 65536 DICT json.dict)
