# The localized string table "Moorline Localized String.csv" (UTF-8, records ending in CR LF)
# of the tray application and the uninstaller. It is copied to build/share/moorline/, where
# programs in build/bin/ and tests in build/tests/ find it (MLPaths::resourceDirectory), and
# installed to share/moorline/.
set(string_table_source "${CMAKE_CURRENT_LIST_DIR}/strings/Moorline Localized String.csv")
set(string_table_output "${CMAKE_BINARY_DIR}/share/moorline/Moorline Localized String.csv")
add_custom_command(
    OUTPUT ${string_table_output}
    COMMAND ${CMAKE_COMMAND} -E copy ${string_table_source} ${string_table_output}
    DEPENDS ${string_table_source}
    VERBATIM)
add_custom_target(moorline_string_table ALL DEPENDS ${string_table_output})
install(FILES ${string_table_source} DESTINATION share/moorline)
