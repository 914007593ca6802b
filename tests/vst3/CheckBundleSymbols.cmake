# Run with cmake -P: fails when the plug-in library carries the framework's VST3 hosting or its modal loops,
# which only the tests' and tools' copy of the shared code is compiled with. The same search over that copy
# must find both, or the search itself is wrong.
foreach(variable IN ITEMS NM PLUGIN_LIBRARY HOSTABLE_LIBRARY)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(hosting_pattern "juce::VST3PluginFormat::")
set(modal_pattern "juce::Component::runModalLoop\\(")

function(count_symbols library pattern out)
    execute_process(COMMAND "${NM}" -C "${library}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_QUIET)

    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NM} cannot read ${library}")
    endif()

    string(REGEX MATCHALL "${pattern}" found "${symbols}")
    list(LENGTH found count)
    set(${out} ${count} PARENT_SCOPE)
endfunction()

count_symbols("${HOSTABLE_LIBRARY}" "${hosting_pattern}" hostable_hosting)
count_symbols("${HOSTABLE_LIBRARY}" "${modal_pattern}" hostable_modal)

if(hostable_hosting EQUAL 0 OR hostable_modal EQUAL 0)
    message(FATAL_ERROR "the search finds no hosting (${hostable_hosting}) or modal loop (${hostable_modal}) symbols even in the tests' copy")
endif()

count_symbols("${PLUGIN_LIBRARY}" "${hosting_pattern}" plugin_hosting)
count_symbols("${PLUGIN_LIBRARY}" "${modal_pattern}" plugin_modal)

if(NOT plugin_hosting EQUAL 0 OR NOT plugin_modal EQUAL 0)
    message(FATAL_ERROR "the plug-in carries ${plugin_hosting} hosting and ${plugin_modal} modal loop symbols")
endif()

message(STATUS "the plug-in carries no hosting and no modal loop; the tests' copy has ${hostable_hosting} and ${hostable_modal}")
