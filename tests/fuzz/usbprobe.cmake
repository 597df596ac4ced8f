# The bus probe over arbitrary device answers, and the recorded-bus reader over arbitrary text.
moorline_fuzz(usbprobe_device SOURCES ${CMAKE_CURRENT_LIST_DIR}/usbprobe_device_fuzz.cpp
              LIBS moorline_usbprobe moorline_usb_replay moorline_profile_daemon)
moorline_fuzz(usbprobe_recording SOURCES ${CMAKE_CURRENT_LIST_DIR}/usbprobe_recording_fuzz.cpp
              LIBS moorline_usb_replay moorline_common MAX_LEN 1048576 DICT json.dict)
