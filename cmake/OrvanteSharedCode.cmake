# The project's code (engine, editor, announcements and the embedded pictures) exists twice:
# - inside the plug-in: the shared code target that juce_add_plugin makes (Orvante), compiled with only what
#   a plug-in needs;
# - as OrvanteHostable, a static library for the tests, benchmarks and tools, compiled with the same framework
#   options plus VST3 hosting and a hand-driven message loop, which the shipped bundle must not carry.

function(orvante_add_hostable_shared_code target)
    add_library(${target} STATIC ${ORVANTE_SOURCES})
    orvante_strict_warnings(${ORVANTE_SOURCES})

    foreach(module IN LISTS ORVANTE_HOSTING_MODULES)
        target_link_libraries(${target} PRIVATE juce::${module})
    endforeach()

    target_link_libraries(${target} PUBLIC OrvanteBinaryData juce::juce_recommended_config_flags)
    orvante_link_platform_libraries(${target})
    target_compile_definitions(${target} PUBLIC ${ORVANTE_FRAMEWORK_DEFINITIONS} ${ORVANTE_HOSTING_DEFINITIONS})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${ORVANTE_GENERATED_DIR}")

    # The modules are linked privately (their sources compile once, here); whoever links this library sees
    # the framework's headers and definitions exactly as this library was compiled with them.
    foreach(module IN LISTS ORVANTE_HOSTING_MODULES)
        target_include_directories(${target} SYSTEM INTERFACE "$<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>")
    endforeach()

    target_compile_definitions(${target} INTERFACE "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
endfunction()

# Makes a test, benchmark or tool target use the project's code (the hostable copy), with the project's
# warnings on the target's own sources.
function(orvante_use_shared_code target)
    target_link_libraries(${target} PRIVATE OrvanteHostable)
    get_target_property(sources ${target} SOURCES)
    orvante_strict_warnings(${sources})
endfunction()
