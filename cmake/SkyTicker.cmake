# Shared compile options and the two kinds of library every folder builds.

add_library(sky_options INTERFACE)
target_compile_options(sky_options INTERFACE -Wall -Wextra)
target_include_directories(sky_options INTERFACE ${PROJECT_SOURCE_DIR})
set(sky_sanitizer_options -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
if(SKYTICKER_SANITIZE)
  target_compile_options(sky_options INTERFACE -fsanitize=address,undefined ${sky_sanitizer_options})
endif()
if(SKYTICKER_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the fuzzer runtime.
  target_compile_options(sky_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined ${sky_sanitizer_options})
endif()
if(SKYTICKER_SANITIZE OR SKYTICKER_FUZZ)
  target_link_options(sky_options INTERFACE -fsanitize=address,undefined)
else()
  # Optimised builds check the buffer sizes the compiler can see, as Debian's own
  # packages are built.
  target_compile_definitions(sky_options INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

# sky_core_library(<name> [DEPENDS libs...]): every *.cpp of the calling folder, no Qt.
function(sky_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC sky_options ${ARG_DEPENDS})
endfunction()

# sky_qt_library(<name> [DEPENDS libs...]): every *.cpp of the calling folder's qt/ subfolder.
function(sky_qt_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(NOT SKYTICKER_GUI)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.h)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC sky_options Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network ${ARG_DEPENDS})
endfunction()
