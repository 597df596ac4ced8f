# The last install rule: the list of every file "cmake --install" put in place, kept as
# PREFIX/share/moorline/install_manifest.txt so that the uninstall script can remove exactly
# those (CMake's own install_manifest.txt stays in the build tree). Paths are written as they
# are on the installed system, without DESTDIR; the manifest lists itself.
install(CODE [[
set(moorline_manifest "${CMAKE_INSTALL_PREFIX}/share/moorline/install_manifest.txt")
set(moorline_installed)
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
        string(LENGTH "$ENV{DESTDIR}" destdir_length)
        string(SUBSTRING "${file}" 0 ${destdir_length} head)
        if(head STREQUAL "$ENV{DESTDIR}")
            string(SUBSTRING "${file}" ${destdir_length} -1 file)
        endif()
    endif()
    list(APPEND moorline_installed "${file}")
endforeach()
list(APPEND moorline_installed "${moorline_manifest}")
list(REMOVE_DUPLICATES moorline_installed)
list(JOIN moorline_installed "\n" moorline_text)
file(WRITE "$ENV{DESTDIR}${moorline_manifest}" "${moorline_text}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${moorline_manifest}")
message(STATUS "Installing: $ENV{DESTDIR}${moorline_manifest}")
]])
