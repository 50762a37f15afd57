# Checks the layers of the program: a folder includes the platform, the
# folders before it and itself only. A later part is reached through the view
# registry and protocol of store/. The image viewer's two folders (viewer/,
# library/) are one part. Core libraries are also kept free of widgets by
# their link libraries.
#   cmake -DSOURCE_DIR=<project> -P check_layers.cmake
set(order platform store startup tagmap table calendar storm notes exchange viewer library)
set(failures "")
list(LENGTH order count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET order ${i} folder)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(src ${sources})
    file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND order "${target}" j)
      if(j GREATER i)
        if(NOT ((folder STREQUAL "viewer") AND (target STREQUAL "library")))
          string(APPEND failures "\n  ${src}: ${folder}/ may not include ${target}/")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "A part includes a later part of the program:${failures}")
endif()
