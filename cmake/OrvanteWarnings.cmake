# Strict warnings for the project's own sources only; the framework's sources compile in the same
# targets and keep the framework's own settings. Call it from the directory that creates the target.
function(orvante_strict_warnings)
    set_source_files_properties(${ARGN}
        PROPERTIES COMPILE_OPTIONS
            "-Wall;-Wextra;-Wpedantic;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;-Wconversion;-Wdouble-promotion;-Wunused")
endfunction()
