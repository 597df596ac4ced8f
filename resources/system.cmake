# The suite in the system: the monitor's systemd unit, the D-Bus policy for its name and the
# suite's notification signal, the group moorline (sysusers.d) and the data directory
# (tmpfiles.d), the polkit action of the uninstaller's administrator step, the uninstall script,
# the tray program's autostart entry and the desktop entries. Files that name installed paths
# are filled in when the suite is installed, for the prefix it is installed to
# (cmake/InstallSystemFiles.cmake); copies for the configured prefix are kept in
# build/share/moorline/ for inspection and tests.
include(${PROJECT_SOURCE_DIR}/cmake/SystemDirectories.cmake)
moorline_template_values(${CMAKE_INSTALL_PREFIX})
set(MOORLINE_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/systemd/com.varnholt.process.moorline.service.in
               ${CMAKE_BINARY_DIR}/share/moorline/systemd/com.varnholt.process.moorline.service
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dbus/com.varnholt.process.moorline.conf
               ${CMAKE_BINARY_DIR}/share/moorline/dbus/com.varnholt.process.moorline.conf COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install/uninstall.in
               ${CMAKE_BINARY_DIR}/share/moorline/install/uninstall @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

install(CODE "set(MOORLINE_RESOURCES \"${CMAKE_CURRENT_LIST_DIR}\")
set(MOORLINE_CONFIGURED_PREFIX \"${CMAKE_INSTALL_PREFIX}\")
set(MOORLINE_VERSION \"${PROJECT_VERSION}\")
set(MOORLINE_STAGE \"${CMAKE_BINARY_DIR}/install-stage\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSystemFiles.cmake\")")
