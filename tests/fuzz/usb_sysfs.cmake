moorline_fuzz(usb_sysfs SOURCES ${CMAKE_CURRENT_LIST_DIR}/usb_sysfs_fuzz.cpp LIBS moorline_usb_sysfs
              MAX_LEN 65536)
