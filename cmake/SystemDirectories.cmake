# Where the system looks for the suite's integration files, for an install prefix. Used when the
# build is configured (copies in the build tree) and again when it is installed, since
# "cmake --install --prefix" may name another prefix then.
#
# moorline_system_directory(KIND PREFIX OUT): KIND is one of
#   unit       systemd system units: /lib/systemd/system for /usr (Debian's packages), else
#              PREFIX/lib/systemd/system (systemd reads /usr/local/lib/systemd/system)
#   dbus       the system bus's policies: /usr/share/dbus-1/system.d for /usr, else
#              /etc/dbus-1/system.d (the bus reads no other prefix)
#   sysusers   sysusers.d and tmpfiles.d: PREFIX/lib/... for /usr and /usr/local, where
#   tmpfiles   systemd reads them, else /etc/...
#   polkit     polkit actions: /usr/share/polkit-1/actions (polkit reads only that)
#   autostart  XDG autostart entries: /etc/xdg/autostart
#   config     the suite's own settings for administrators: /etc/moorline (the programs read
#              them there whatever the prefix)
function(moorline_system_directory kind prefix out)
    if(kind STREQUAL "unit")
        if(prefix STREQUAL "/usr")
            set(dir /lib/systemd/system)
        else()
            set(dir ${prefix}/lib/systemd/system)
        endif()
    elseif(kind STREQUAL "dbus")
        if(prefix STREQUAL "/usr")
            set(dir /usr/share/dbus-1/system.d)
        else()
            set(dir /etc/dbus-1/system.d)
        endif()
    elseif(kind STREQUAL "sysusers" OR kind STREQUAL "tmpfiles")
        if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
            set(dir ${prefix}/lib/${kind}.d)
        else()
            set(dir /etc/${kind}.d)
        endif()
    elseif(kind STREQUAL "polkit")
        set(dir /usr/share/polkit-1/actions)
    elseif(kind STREQUAL "autostart")
        set(dir /etc/xdg/autostart)
    elseif(kind STREQUAL "config")
        set(dir /etc/moorline)
    else()
        message(FATAL_ERROR "moorline_system_directory: unknown kind ${kind}")
    endif()
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The values the templates in resources/ are filled with, for an install prefix.
macro(moorline_template_values prefix)
    set(MOORLINE_PREFIX ${prefix})
    set(MOORLINE_BIN_DIR ${prefix}/bin)
    set(MOORLINE_PROCESS_PATH ${prefix}/libexec/moorline/Moorline_Process)
    set(MOORLINE_UNINSTALL_PATH ${prefix}/libexec/moorline/uninstall)
endmacro()
