# Sourced by scripts/test and scripts/demo: how build/ is configured, so that both give the same
# tree and neither rebuilds what the other built.
# build/ is configured for the Debian package's prefix and hardening flags, so that it can be
# packaged as it is. Line tables (-g1) are enough for the sanitizers' and debuggers' file:line
# and take a third less time to build than full debug information.
# shellcheck disable=SC2034
build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    -DCMAKE_INSTALL_PREFIX=/usr -DMOORLINE_DEB_HARDENING=ON)
