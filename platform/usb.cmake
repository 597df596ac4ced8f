# USB port (platform/UsbHost.h) adapters.

# Replay adapter: a recorded bus in JSON (docs/recorded-bus.md), its reader and writer, and
# the recording decorator that a live recorder wraps around real devices.
add_library(moorline_usb_replay STATIC
    ${CMAKE_CURRENT_LIST_DIR}/replay/RecordedBusReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/RecordedBusWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/RecordedFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/RecordingUsbDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/RecordingUsbHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/ReplayUsbDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay/ReplayUsbHost.cpp
)
target_include_directories(moorline_usb_replay PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moorline_usb_replay PUBLIC moorline_common nlohmann_json::nlohmann_json
                      PRIVATE moorline_warnings)

# Linux adapter (libusb-1.0 and sysfs): moorline_usb_linux and moorline_usb_sysfs are defined
# in platform/usb_linux.cmake; neither needs the replay library.
