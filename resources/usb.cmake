# The vendor list "USBVendors.txt" ("decimal id|name" lines), generated from the usb.ids
# package. The bus probe looks for it beside the running executable, then in
# <executable dir>/../share/moorline/ (see monitor/usbprobe/VendorList.h): so it is written
# to build/bin/ for the programs, to build/tests/ for the test executables, and installed
# to share/moorline/.
set(MOORLINE_USB_IDS /usr/share/misc/usb.ids CACHE FILEPATH "usb.ids database of USB vendor names")
set(usb_vendor_outputs ${CMAKE_BINARY_DIR}/bin/USBVendors.txt ${CMAKE_BINARY_DIR}/tests/USBVendors.txt)
add_custom_command(
    OUTPUT ${usb_vendor_outputs}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${MOORLINE_USB_IDS} -DOUTPUT=${CMAKE_BINARY_DIR}/bin/USBVendors.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/usb/GenerateUSBVendors.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bin/USBVendors.txt
            ${CMAKE_BINARY_DIR}/tests/USBVendors.txt
    DEPENDS ${MOORLINE_USB_IDS} ${CMAKE_CURRENT_LIST_DIR}/usb/GenerateUSBVendors.cmake
    COMMENT "Generating USBVendors.txt from usb.ids"
    VERBATIM)
add_custom_target(moorline_usb_vendors ALL DEPENDS ${usb_vendor_outputs})
install(FILES ${CMAKE_BINARY_DIR}/bin/USBVendors.txt DESTINATION share/moorline)
