# Where "cmake --install" puts the programs, their manual pages, icons and read-only data.
# The monitor and the uninstall script are helpers that nobody runs by hand
# (PREFIX/libexec/moorline); everything else is in PREFIX/bin.
include(GNUInstallDirs)
foreach(program Moorline Moorline_Uninstaller Moorline_Controller Moorline_SetupImporter
                moorline-probe moorline-loghost moorline-sim moorlinectl)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin)
    endif()
endforeach()
if(TARGET Moorline_Process)
    install(TARGETS Moorline_Process RUNTIME DESTINATION libexec/moorline)
endif()

# One manual page per program: section 8 for what an administrator or the system runs. Pages
# that name installed paths are templates (*.in), filled in for the prefix installed to
# (cmake/InstallSystemFiles.cmake).
file(GLOB manual_pages ${CMAKE_CURRENT_LIST_DIR}/man/*.[18])
foreach(page ${manual_pages})
    get_filename_component(extension ${page} LAST_EXT)
    string(SUBSTRING ${extension} 1 -1 section)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The application icon in the hicolor theme: the drawing, and its renderings for the sizes
# menus and panels ask for.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/artwork/k_lock_blue.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME com.varnholt.Moorline.svg)
foreach(size 16 22 24 32 48 64)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/artwork/png/k_lock_blue-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME com.varnholt.Moorline.png)
endforeach()

# The simulator's recorded dock and default scenario, found in share/moorline like the rest.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/buses/sample-dock.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/moorline/buses)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/scenarios/default.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/moorline/scenarios)
# The README and the manuals it links to (docs/, without the screenshots).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/moorline)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/moorline/docs
        FILES_MATCHING PATTERN "*.md" PATTERN images EXCLUDE)
