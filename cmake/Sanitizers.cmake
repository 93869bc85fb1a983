# Sanitizer and fuzzing builds. Both apply to every target, libraries included, so a
# fault inside the engine is caught where it happens. A fault stops the program at the
# first report (no recovery), which is what makes a test or a fuzz run fail.

if(PRINTTEVOL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PRINTTEVOL_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(PRINTTEVOL_SANITIZE ON)
  # Coverage feedback for the fuzzer in every object; only fuzz programs link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(PRINTTEVOL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
