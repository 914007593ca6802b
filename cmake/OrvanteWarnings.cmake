# Strict warnings for the project's own sources only: the framework's module sources compile in the same
# targets and keep the framework's settings. Appended, so options a source already has stay.
set(ORVANTE_STRICT_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wconversion -Wdouble-promotion
    -Wunused)

function(orvante_strict_warnings)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${ORVANTE_STRICT_WARNINGS})
endfunction()
