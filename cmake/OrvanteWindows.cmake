# The Windows x64 build, cross-compiled with MinGW-w64 (cmake/MinGW-w64-x86_64.cmake; tools/build-windows.sh
# drives it). Include it after find_package(JUCE) and before the plug-in's targets.
if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is made with MinGW-w64: configure it through tools/build-windows.sh")
endif()

# The Windows files are tested from the Linux build, under Wine (tests/windows).
set(ORVANTE_BUILD_TESTS OFF)

# Nothing beside the plug-in's DLL or the host tool: the C++ runtime and winpthreads are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# The framework's image codecs take libpng and libjpeg from pkg-config on Linux; Debian removed its
# bundled copies, so the Windows build links static ones that tools/build-windows.sh builds from
# Debian's source packages. zlib comes from Debian's MinGW package: its static library, not the import
# library of zlib1.dll.
set(ORVANTE_WINDOWS_LIBRARIES "" CACHE STRING "Install prefixes of the static Windows libpng and libjpeg")

function(orvante_windows_image_codecs)
    set(search PATHS ${ORVANTE_WINDOWS_LIBRARIES} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE REQUIRED)
    find_path(png_include png.h PATH_SUFFIXES include ${search})
    find_library(png_library libpng16.a PATH_SUFFIXES lib ${search})
    find_path(jpeg_include jpeglib.h PATH_SUFFIXES include ${search})
    find_library(jpeg_library libjpeg.a PATH_SUFFIXES lib ${search})
    find_library(zlib_library libz.a NO_CACHE REQUIRED)

    # The JPEG reader includes the library's internal header as well.
    if(NOT EXISTS "${jpeg_include}/jpegint.h")
        message(FATAL_ERROR "${jpeg_include} has no jpegint.h: build the libraries with tools/build-windows.sh")
    endif()

    target_include_directories(juce_graphics SYSTEM INTERFACE "${png_include}" "${jpeg_include}")
    target_link_libraries(juce_graphics INTERFACE "${png_library}" "${jpeg_library}" "${zlib_library}")
    target_link_libraries(juce_core INTERFACE "${zlib_library}")
endfunction()

orvante_windows_image_codecs()

# A bundle icon would make the framework mark files with Windows' attrib after the build; on a Linux
# build machine that step does nothing.
if(NOT CMAKE_HOST_WIN32 AND NOT TARGET attrib)
    find_program(ORVANTE_TRUE_PROGRAM true REQUIRED)
    add_executable(attrib IMPORTED)
    set_target_properties(attrib PROPERTIES IMPORTED_LOCATION "${ORVANTE_TRUE_PROGRAM}")
endif()

# The version resource (company, description, product name, versions) that Windows shows in a DLL's
# properties. The framework adds one to applications only; its juceaide writes it from the same
# project information for the plug-in here.
function(orvante_windows_version_resource shared_code_target)
    get_target_property(generated_sources ${shared_code_target} JUCE_GENERATED_SOURCES_DIRECTORY)
    get_target_property(info_file ${shared_code_target} JUCE_INFO_FILE)
    set(resource_file "${generated_sources}/VersionResource.rc")
    add_custom_command(OUTPUT "${resource_file}"
        COMMAND juce::juceaide rcfile "${info_file}" "${resource_file}"
        DEPENDS "${info_file}"
        VERBATIM)
    target_sources(${shared_code_target}_VST3 PRIVATE "${resource_file}")
endfunction()
