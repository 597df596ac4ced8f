# Class-specific descriptor decoders over arbitrary bytes: every decoder by interface class,
# and the HID report parser on its own.
moorline_fuzz(decoders_class SOURCES ${CMAKE_CURRENT_LIST_DIR}/decoders_class_fuzz.cpp
              LIBS moorline_usbprobe moorline_profile_verbose)
moorline_fuzz(decoders_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/decoders_report_fuzz.cpp
              LIBS moorline_usbprobe moorline_profile_verbose)
