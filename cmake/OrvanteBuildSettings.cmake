# The build settings reach the code as C++ string constants in a header written into the build folder, so a
# value may hold any character (a semicolon, a quote, a backslash) without breaking a compiler command line.

# Sets out to value as the body of a C++ string literal.
function(orvante_string_literal out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    # A ? before another ? could start a trigraph in older dialects; escaping it costs nothing.
    string(REPLACE "?" "\\?" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(orvante_write_build_settings header)
    foreach(setting IN ITEMS ORVANTE_VENDOR_WEBSITE ORVANTE_VENDOR_EMAIL ORVANTE_ANNOUNCEMENT_SERVER_URL
                             ORVANTE_DEVICE_FINGERPRINT ORVANTE_MAKER_WEBSITE_URL)
        orvante_string_literal(${setting}_LITERAL "${${setting}}")
    endforeach()

    orvante_string_literal(ORVANTE_VERSION_LITERAL "${PROJECT_VERSION}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/OrvanteBuildSettings.h.in" "${header}" @ONLY)
endfunction()
