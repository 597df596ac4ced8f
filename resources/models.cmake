# The dock model databases (an index file and the model property lists it names).
#
# resources/docks/ holds the models of real docks: it is copied to build/share/moorline/models/
# and installed to share/moorline/models/; the monitor installs it into the model directory at
# start when that holds no database yet (MLVarnholtDockManager::installSampleDatabaseIfMissing),
# and moorline-probe --recognize falls back to it.
#
# resources/models/ holds the three sample models of the recorded sample docks: the simulator
# installs them (build/share/moorline/sample-models/, installed to share/moorline/sample-models/)
# and the tests read them from the source tree.
function(moorline_model_database source destination outputs)
    file(STRINGS ${source}/info.txt names)
    list(REMOVE_AT names 0) # the date line
    set(files info.txt)
    foreach(name ${names})
        list(APPEND files ${name}.plist)
    endforeach()
    set(copied)
    foreach(file ${files})
        set(output ${CMAKE_BINARY_DIR}/share/moorline/${destination}/${file})
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy ${source}/${file} ${output}
            DEPENDS ${source}/${file}
            VERBATIM)
        list(APPEND copied ${output})
        install(FILES ${source}/${file} DESTINATION share/moorline/${destination})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/info.txt)
    set(${outputs} ${copied} PARENT_SCOPE)
endfunction()

moorline_model_database(${CMAKE_CURRENT_LIST_DIR}/docks models shipped_model_outputs)
moorline_model_database(${CMAKE_CURRENT_LIST_DIR}/models sample-models sample_model_outputs)
add_custom_target(moorline_model_databases ALL
                  DEPENDS ${shipped_model_outputs} ${sample_model_outputs})
