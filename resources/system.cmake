# The monitor as a system service: its systemd unit (the executable's installed path filled
# in) and the D-Bus policy for its name and the suite's notification signal. Both are also
# copied into build/share/moorline/ for inspection and tests.
include(GNUInstallDirs)
set(MOORLINE_PROCESS_PATH ${CMAKE_INSTALL_FULL_BINDIR}/Moorline_Process)
set(MOORLINE_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/systemd/com.varnholt.process.moorline.service.in
               ${CMAKE_BINARY_DIR}/share/moorline/systemd/com.varnholt.process.moorline.service
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dbus/com.varnholt.process.moorline.conf
               ${CMAKE_BINARY_DIR}/share/moorline/dbus/com.varnholt.process.moorline.conf COPYONLY)

install(FILES ${CMAKE_BINARY_DIR}/share/moorline/systemd/com.varnholt.process.moorline.service
        DESTINATION lib/systemd/system)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dbus/com.varnholt.process.moorline.conf
        DESTINATION share/dbus-1/system.d)
if(TARGET Moorline_Process)
    install(TARGETS Moorline_Process RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
