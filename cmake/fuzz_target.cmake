# libFuzzer targets, built when FEA_BUILD_FUZZ is on (clang only).
#
# A fuzz build compiles everything with coverage instrumentation and the
# address and undefined-behaviour sanitizers, so that a fuzz target sees into
# the libraries it links as well as into its own source, and undefined
# behaviour anywhere stops the run like a crash.
#
# fea_fuzz_target(<name> SOURCES <file>... [LIBRARIES <lib>...] SEEDS <dir>...)
#
# Builds <name> as part of the target `fuzz_targets` and records it, with its
# seed folders, under <build>/fuzz/targets/ for scripts/fuzz.sh, which runs
# every recorded target; a new target needs no change there. Seed folders live
# in the repository and are only read; what a run finds goes to the working
# corpus in the build folder. CTest replays each target's seeds once. Outside
# a fuzz build the function does nothing.
if(FEA_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FEA_BUILD_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_targets)
  # Records of targets that no longer exist must not outlive a reconfigure.
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/fuzz/targets)
endif()

function(fea_fuzz_target name)
  if(NOT FEA_BUILD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES;SEEDS")
  if(NOT ARG_SOURCES OR NOT ARG_SEEDS)
    message(FATAL_ERROR "fea_fuzz_target(${name}) needs SOURCES and SEEDS")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  add_dependencies(fuzz_targets ${name})

  set(seeds)
  foreach(dir IN LISTS ARG_SEEDS)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND seeds ${dir})
  endforeach()
  list(JOIN seeds "\n" seed_lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/targets/${name}
       CONTENT "$<TARGET_FILE:${name}>\n${seed_lines}\n")
  add_test(NAME ${name}_seeds COMMAND ${name} -runs=0 ${seeds})
endfunction()
