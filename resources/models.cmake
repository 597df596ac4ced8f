# The sample dock model database (index file and model property lists). It is copied to
# build/share/moorline/models/ and installed to share/moorline/models/; the monitor installs
# it into the model directory at start when that holds no database yet
# (MLVarnholtDockManager::installSampleDatabaseIfMissing).
set(sample_model_files info.txt HV2200.plist HV3100A.plist HT4000.plist)
set(sample_model_outputs)
foreach(file ${sample_model_files})
    set(output ${CMAKE_BINARY_DIR}/share/moorline/models/${file})
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/models/${file} ${output}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/models/${file}
        VERBATIM)
    list(APPEND sample_model_outputs ${output})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/models/${file} DESTINATION share/moorline/models)
endforeach()
add_custom_target(moorline_sample_models ALL DEPENDS ${sample_model_outputs})
