# -DORVANTE_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer) or thread instruments every
# target of the build, the framework's code and the bundle included, so a test process and the plug-in it
# loads share one runtime.
set(ORVANTE_SANITIZE "" CACHE STRING "Build with a sanitizer: address (with undefined) or thread")
set_property(CACHE ORVANTE_SANITIZE PROPERTY STRINGS "" address thread)

if(ORVANTE_SANITIZE STREQUAL "address")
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
