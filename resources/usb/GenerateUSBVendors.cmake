# cmake -DINPUT=usb.ids -DOUTPUT=USBVendors.txt -P GenerateUSBVendors.cmake
# Writes one "decimal vendor id|vendor name" line per vendor line of usb.ids ("xxxx  Name").
file(STRINGS "${INPUT}" lines ENCODING UTF-8 REGEX "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]  ")
set(text "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F])  (.+)$")
        continue()
    endif()
    math(EXPR id "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
    # "|" separates the fields of the list: keep it out of names.
    string(REPLACE "|" "/" name "${CMAKE_MATCH_2}")
    string(APPEND text "${id}|${name}\n")
endforeach()
if(text STREQUAL "")
    message(FATAL_ERROR "no vendor lines in ${INPUT}")
endif()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
