# Linux adapter of the USB port: libusb-1.0 for the bus, sysfs for what the kernel already
# knows about each device. The decoding of sysfs facts and the per-connection answer cache are
# a library of their own (no libusb) so that tests and fuzz targets take them alone.
add_library(moorline_usb_sysfs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/UsbSysfsDecoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/SysfsUsbReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/UsbConnectionCache.cpp)
target_include_directories(moorline_usb_sysfs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_usb_sysfs PRIVATE moorline_warnings)

add_library(moorline_usb_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux/LibusbUsbDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/LibusbUsbHost.cpp)
target_link_libraries(moorline_usb_linux PUBLIC moorline_usb_sysfs Threads::Threads
                      PRIVATE PkgConfig::USB moorline_warnings)
