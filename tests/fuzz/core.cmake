# The console-user reading of a `who` listing.
moorline_fuzz(who_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/who_listing_fuzz.cpp
              LIBS moorline_monitor_core moorline_common moorline_profile_verbose MAX_LEN 16384)
