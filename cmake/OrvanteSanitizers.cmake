# -DORVANTE_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer) or thread instruments every
# target of the build, the framework's code and the bundle included, so a test process and the plug-in it
# loads share one runtime.
set(ORVANTE_SANITIZE "" CACHE STRING "Build with a sanitizer: address (with undefined) or thread")
set_property(CACHE ORVANTE_SANITIZE PROPERTY STRINGS "" address thread)

# -DORVANTE_BUILD_FUZZERS=ON (clang only) builds the libFuzzer targets in fuzz/: every target is then compiled
# for coverage-guided fuzzing with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets link
# libFuzzer itself.
option(ORVANTE_BUILD_FUZZERS "Build the libFuzzer targets (clang; instruments the whole build)" OFF)

if(ORVANTE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORVANTE_BUILD_FUZZERS needs clang (the fuzz preset uses clang-14)")
    endif()

    if(NOT ORVANTE_SANITIZE STREQUAL "")
        message(FATAL_ERROR "ORVANTE_BUILD_FUZZERS brings its own sanitizers: leave ORVANTE_SANITIZE empty")
    endif()

    set(ORVANTE_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                                -fno-omit-frame-pointer)
elseif(ORVANTE_SANITIZE STREQUAL "address")
    set(ORVANTE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(ORVANTE_SANITIZE STREQUAL "thread")
    set(ORVANTE_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ORVANTE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVANTE_SANITIZE must be empty, address or thread")
endif()

if(ORVANTE_SANITIZER_FLAGS)
    add_compile_options(${ORVANTE_SANITIZER_FLAGS})
    add_link_options(${ORVANTE_SANITIZER_FLAGS})
endif()
