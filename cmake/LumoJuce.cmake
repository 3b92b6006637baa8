# SPDX-License-Identifier: GPL-3.0-or-later
# The JUCE modules, compiled once per build tree into two static libraries:
#   lumo_juce_core  juce_core, juce_events, juce_data_structures (no display)
#   lumo_juce_gui   juce_graphics, juce_gui_basics, on top of lumo_juce_core
# Folders link one of them instead of a JUCE module target, so the module
# sources are never compiled again in a consumer. The consumers get JUCE's
# include folders and definitions through lumo_juce_config only, never the
# module targets themselves (those would bring the sources back).
#
# find_package(JUCE) may run once per build: the top level includes this
# file once, before any folder that links JUCE.
if(NOT TARGET juce::juce_core)
  find_package(JUCE CONFIG REQUIRED)
endif()

# What every translation unit that includes JUCE must agree on.
add_library(lumo_juce_config INTERFACE)
target_compile_definitions(lumo_juce_config INTERFACE
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_USE_OGGVORBIS=0)
target_include_directories(lumo_juce_config SYSTEM INTERFACE ${JUCE_MODULES_DIR})
# GCC 12 warns falsely about dangling pointers inside JUCE's headers.
target_compile_options(lumo_juce_config INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# lumo_juce_library(<target> MODULES <juce module>... [DEPS <target>...])
# One static library holding the sources of the named modules. Only each
# module's own source and settings are taken; the modules it builds on come
# from DEPS (another of these libraries), so no module compiles twice.
function(lumo_juce_library target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEPS" ${ARGN})
  add_library(${target} STATIC)
  foreach(module IN LISTS ARG_MODULES)
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    get_target_property(definitions juce::${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(links juce::${module} INTERFACE_LINK_LIBRARIES)
    target_sources(${target} PRIVATE ${sources})
    target_compile_definitions(${target} PUBLIC ${definitions})
    foreach(link IN LISTS links)
      # Other modules are the business of DEPS; system libraries and the
      # header-only SDK targets (VST3, LV2) pass on.
      if(NOT link MATCHES "^(juce::)?juce_[a-z_]+$" OR link MATCHES "_headers$" OR link STREQUAL "juce::juce_atomic_wrapper")
        target_link_libraries(${target} PUBLIC ${link})
      endif()
    endforeach()
  endforeach()
  target_link_libraries(${target} PUBLIC lumo_juce_config ${ARG_DEPS})
  # JUCE's own code is not ours to warn about.
  target_compile_options(${target} PRIVATE -w)
  if(LUMO_SANITIZE)
    # Without the array-bounds check: JUCE's GIF decoder (its built-in
    # dragging-hand cursor) reads its code table at a negative index.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize=bounds
                                             -fno-omit-frame-pointer)
  endif()
  if(LUMO_SANITIZE_THREAD)
    # JUCE's threads meet ours (message thread, timers, the hosting
    # tests' plug-ins): TSan sees only what is compiled with it.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  endif()
  if(LUMO_FUZZ)
    target_compile_options(${target} PRIVATE ${LUMO_FUZZ_FLAGS} -fno-sanitize=bounds)
  endif()
endfunction()

lumo_juce_library(lumo_juce_core MODULES juce_core juce_events juce_data_structures)
lumo_juce_library(lumo_juce_gui MODULES juce_graphics juce_gui_basics DEPS lumo_juce_core)
# Debian's JUCE decodes pictures with the system's libpng and libjpeg but
# does not name them for the link.
pkg_check_modules(LUMO_PICTURE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg)
target_link_libraries(lumo_juce_gui PUBLIC PkgConfig::LUMO_PICTURE_CODECS)

# lumo_juce_audio: the audio modules the processor, the command-line
# renderer and the hosting tests use (juce_audio_processors brings
# juce_gui_extra with it). Hosting of VST3 and LV2 is compiled in, so the
# tests can load the built plug-ins through JUCE's own format classes.
lumo_juce_library(lumo_juce_audio MODULES juce_audio_basics juce_audio_formats juce_gui_extra juce_audio_processors
                  DEPS lumo_juce_gui)
target_compile_definitions(lumo_juce_audio PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
# Debian's JUCE uses the system's codecs without naming them for the link.
pkg_check_modules(LUMO_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac zlib)
target_link_libraries(lumo_juce_audio PUBLIC PkgConfig::LUMO_AUDIO_CODECS)
