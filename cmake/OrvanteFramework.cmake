# The framework's options and the modules the project uses, in one place.

# Options every copy of the shared code is compiled with.
set(ORVANTE_FRAMEWORK_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=${ORVANTE_USE_CURL}
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# Modules the plug-in itself calls.
set(ORVANTE_PLUGIN_MODULES juce_audio_processors juce_dsp juce_cryptography)

# The copy for tests and tools adds what a host needs: reading audio files, VST3 hosting, a message loop
# driven by hand.
set(ORVANTE_HOSTING_MODULES ${ORVANTE_PLUGIN_MODULES} juce_audio_formats)
set(ORVANTE_HOSTING_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1)

# Warnings in the framework's headers are not ours to fix: every module the framework defines (and the
# SDK headers its modules pull in) is included as a system folder.
function(orvante_mark_framework_headers_as_system)
    file(GLOB module_folders LIST_DIRECTORIES true "${JUCE_MODULES_DIR}/juce_*")

    foreach(folder IN LISTS module_folders)
        get_filename_component(module "${folder}" NAME)
        list(APPEND framework_targets ${module})
    endforeach()

    list(APPEND framework_targets juce_vst3_headers juce_lilv_headers)

    foreach(framework_target IN LISTS framework_targets)
        if(TARGET ${framework_target})
            get_target_property(folders ${framework_target} INTERFACE_INCLUDE_DIRECTORIES)

            if(folders)
                set_property(TARGET ${framework_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${folders})
            endif()
        endif()
    endforeach()
endfunction()

# What juce_add_plugin links on its own for a plug-in (NEEDS_CURL and the image codecs, which Debian's
# framework takes from the system), for a target that is not one.
function(orvante_link_platform_libraries target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()
