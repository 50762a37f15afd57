# Sanitized builds.
#  ZEDOZADA_SANITIZE: every target with AddressSanitizer and
#    UndefinedBehaviorSanitizer (any undefined behaviour ends the program).
#  ZEDOZADA_FUZZ: the same, plus the fuzz targets of tests/fuzz built with
#    clang's libFuzzer; configure with -DCMAKE_CXX_COMPILER=clang++
#    (tools/fuzz.sh does).
option(ZEDOZADA_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEDOZADA_FUZZ "Build the fuzz targets with clang's libFuzzer and the sanitizers" OFF)
if(ZEDOZADA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZEDOZADA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(ZEDOZADA_SANITIZE OR ZEDOZADA_FUZZ)
  # GCC leaves float-to-integer overflow out of "undefined": name it.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(ZEDOZADA_FUZZ)
  # Coverage feedback from every library; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
