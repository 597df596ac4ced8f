# The tray application's images: the SVG drawings and their PNG renderings (made with
# scripts/render-artwork and kept in the repository, so building needs no renderer). They are
# copied to build/share/moorline/artwork/ and installed to share/moorline/artwork/.
file(GLOB artwork_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/artwork/*.svg
     ${CMAKE_CURRENT_LIST_DIR}/artwork/png/*.png)
set(artwork_outputs)
foreach(source ${artwork_sources})
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_BINARY_DIR}/share/moorline/artwork/${name})
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND artwork_outputs ${output})
endforeach()
add_custom_target(moorline_artwork ALL DEPENDS ${artwork_outputs})
install(FILES ${artwork_sources} DESTINATION share/moorline/artwork)
