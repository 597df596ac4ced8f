# The vendor list "USBVendors.txt" ("decimal id|name" lines), generated from the usb.ids
# package into build/share/moorline/ and installed to share/moorline/, where the programs find
# their resources (MLPaths::resourceDirectory).
set(MOORLINE_USB_IDS /usr/share/misc/usb.ids CACHE FILEPATH "usb.ids database of USB vendor names")
set(usb_vendor_output ${CMAKE_BINARY_DIR}/share/moorline/USBVendors.txt)
add_custom_command(
    OUTPUT ${usb_vendor_output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${MOORLINE_USB_IDS} -DOUTPUT=${usb_vendor_output}
            -P ${CMAKE_CURRENT_LIST_DIR}/usb/GenerateUSBVendors.cmake
    DEPENDS ${MOORLINE_USB_IDS} ${CMAKE_CURRENT_LIST_DIR}/usb/GenerateUSBVendors.cmake
    COMMENT "Generating USBVendors.txt from usb.ids"
    VERBATIM)
add_custom_target(moorline_usb_vendors ALL DEPENDS ${usb_vendor_output})
install(FILES ${usb_vendor_output} DESTINATION share/moorline)
