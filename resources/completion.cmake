include(GNUInstallDirs)
# Shell completion for moorlinectl, where bash-completion looks for it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/moorlinectl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
