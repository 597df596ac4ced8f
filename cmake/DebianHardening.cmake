# MOORLINE_DEB_HARDENING: every target takes the hardening flags of dpkg-buildflags (fortified
# functions, stack protector, read-only relocations bound at start), as the Debian build gives
# them, so that a tree packaged as it is (scripts/package --build-dir) is hardened like one that
# dpkg-buildpackage built. The optimisation and debug flags stay those of the build type.
option(MOORLINE_DEB_HARDENING "Build with the hardening flags of dpkg-buildflags" OFF)
if(NOT MOORLINE_DEB_HARDENING)
    return()
endif()
if(MOORLINE_SANITIZE OR MOORLINE_FUZZ)
    message(FATAL_ERROR "MOORLINE_DEB_HARDENING is for packaged trees, not sanitizer or fuzz builds")
endif()
find_program(MOORLINE_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# The same features as debian/rules asks for (DEB_BUILD_MAINT_OPTIONS there).
set(moorline_buildflags_env DEB_BUILD_MAINT_OPTIONS=hardening=+all
    "DEB_CFLAGS_MAINT_STRIP=-g -O2" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2")
foreach(flag CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${moorline_buildflags_env}
                            ${MOORLINE_DPKG_BUILDFLAGS} --get ${flag}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed")
    endif()
    separate_arguments(moorline_deb_${flag} UNIX_COMMAND "${value}")
    string(APPEND moorline_deb_flags " ${value}")
endforeach()

add_compile_options(${moorline_deb_CPPFLAGS}
                    "$<$<COMPILE_LANGUAGE:C>:${moorline_deb_CFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${moorline_deb_CXXFLAGS}>")
add_link_options(${moorline_deb_LDFLAGS})
# Position-independent executables need nothing here: Debian's compiler makes them by default.
message(STATUS "Hardening flags of dpkg-buildflags:${moorline_deb_flags}")
