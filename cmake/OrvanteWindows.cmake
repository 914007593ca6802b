# The Windows x64 build, cross-compiled with MinGW-w64 (cmake/MinGW-w64-x86_64.cmake; tools/build-windows.sh
# drives it). Include it after find_package(JUCE) and before the plug-in's targets.
if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is made with MinGW-w64: configure it through tools/build-windows.sh")
endif()

# Nothing beside the plug-in's DLL or the host tool: the C++ runtime and winpthreads are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# The framework's image codecs take libpng and libjpeg from pkg-config on Linux; Debian removed its
# bundled copies, so the Windows build links static ones that tools/build-windows.sh builds from
# Debian's source packages.
set(ORVANTE_WINDOWS_LIBRARIES "" CACHE PATH "Install prefixes of the static Windows libpng and libjpeg")
find_path(ORVANTE_PNG_INCLUDE_DIR png.h PATHS ${ORVANTE_WINDOWS_LIBRARIES} PATH_SUFFIXES include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(ORVANTE_PNG_LIBRARY libpng16.a PATHS ${ORVANTE_WINDOWS_LIBRARIES} PATH_SUFFIXES lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(ORVANTE_JPEG_INCLUDE_DIR NAMES jpeglib.h jpegint.h PATHS ${ORVANTE_WINDOWS_LIBRARIES} PATH_SUFFIXES include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(ORVANTE_JPEG_LIBRARY libjpeg.a PATHS ${ORVANTE_WINDOWS_LIBRARIES} PATH_SUFFIXES lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# zlib from Debian's MinGW package, the static library rather than the import library of zlib1.dll.
find_library(ORVANTE_ZLIB_LIBRARY libz.a REQUIRED)

target_include_directories(juce_graphics SYSTEM INTERFACE "${ORVANTE_PNG_INCLUDE_DIR}" "${ORVANTE_JPEG_INCLUDE_DIR}")
target_link_libraries(juce_graphics INTERFACE "${ORVANTE_PNG_LIBRARY}" "${ORVANTE_JPEG_LIBRARY}" "${ORVANTE_ZLIB_LIBRARY}")
target_link_libraries(juce_core INTERFACE "${ORVANTE_ZLIB_LIBRARY}")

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
