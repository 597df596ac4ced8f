# Run by "cmake --install" (see resources/system.cmake): fills the templates that name installed paths
# with the prefix of this installation and installs them, with the plain system files, where the
# system looks for them for that prefix. file(INSTALL) honours DESTDIR and records every file in
# the install manifest. Expects MOORLINE_RESOURCES (resources/), MOORLINE_STAGE (a directory
# of the build tree), MOORLINE_CONFIGURED_PREFIX (the prefix the programs were built for) and
# MOORLINE_VERSION (the suite's version, which the uninstall script reports).
include(${CMAKE_CURRENT_LIST_DIR}/SystemDirectories.cmake)
set(prefix "${CMAKE_INSTALL_PREFIX}")
# The programs know the prefix they were built for (their helper programs, the unit, the
# uninstall script are looked for there); the system files follow the one installed to.
if(NOT prefix STREQUAL MOORLINE_CONFIGURED_PREFIX)
    message(WARNING "Installing to ${prefix}, but the programs were built for "
                    "${MOORLINE_CONFIGURED_PREFIX}: configure the build with "
                    "-DCMAKE_INSTALL_PREFIX=${prefix} so that they find each other")
endif()
moorline_template_values("${prefix}")

# template (relative to resources/), installed name, kind of directory or a path below PREFIX
set(templates
    "systemd/com.varnholt.process.moorline.service.in|com.varnholt.process.moorline.service|unit"
    "system/com.varnholt.moorline.policy.in|com.varnholt.moorline.policy|polkit"
    "desktop/com.varnholt.Moorline.autostart.in|com.varnholt.Moorline.desktop|autostart"
    "desktop/com.varnholt.Moorline.desktop.in|com.varnholt.Moorline.desktop|share/applications"
    "desktop/com.varnholt.Moorline.Uninstaller.desktop.in|com.varnholt.Moorline.Uninstaller.desktop|share/applications"
    "install/uninstall.in|uninstall|libexec/moorline"
    "man/Moorline_Process.8.in|Moorline_Process.8|share/man/man8"
    "man/Moorline_Uninstaller.1.in|Moorline_Uninstaller.1|share/man/man1"
    "man/moorline-sim.1.in|moorline-sim.1|share/man/man1")
set(plain
    "dbus/com.varnholt.process.moorline.conf|com.varnholt.process.moorline.conf|dbus"
    "system/moorline.sysusers|moorline.conf|sysusers"
    "system/moorline.tmpfiles|moorline.conf|tmpfiles"
    "config/update.conf|update.conf|config")

foreach(entry IN LISTS templates plain)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 source)
    list(GET fields 1 name)
    list(GET fields 2 where)
    if(where MATCHES "/")
        set(destination "${prefix}/${where}")
    else()
        moorline_system_directory(${where} "${prefix}" destination)
    endif()
    set(staged "${MOORLINE_STAGE}/${where}/${name}")
    if(source MATCHES "\\.in$")
        configure_file("${MOORLINE_RESOURCES}/${source}" "${staged}" @ONLY)
    else()
        configure_file("${MOORLINE_RESOURCES}/${source}" "${staged}" COPYONLY)
    endif()
    if(name STREQUAL "uninstall")
        file(INSTALL DESTINATION "${destination}" TYPE PROGRAM FILES "${staged}")
    else()
        file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${staged}")
    endif()
endforeach()
