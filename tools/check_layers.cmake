# Checks the layers of the program at every build:
# - a folder includes the platform, the folders before it and itself only
#   (a later part is reached through the view registry and protocol of
#   frame/; the image viewer's two folders, viewer/ and library/, are one
#   part), whether the include names the folder ("store/x.h") or climbs to it
#   ("../startup/x.h");
# - the item store (store/) includes no dialog (platform/dialogs.h): it
#   answers outcomes, and the frame shows them;
# - a file of a core library, or a test of one, includes no widget, sound or
#   printing header of Qt (<QtWidgets/...>, <QMessageBox>, ...) and no header
#   of a ui library. The core libraries link no widgets, but Qt's include root
#   is on their path, so only this check stops such an include from compiling.
#   cmake -DSOURCE_DIR=<project> [-DLAYERS_FILE=<list written at configure>] -P check_layers.cmake
# LAYERS_FILE, written by the top-level CMakeLists.txt, sets core_files,
# ui_files (absolute paths) and forbidden_qt_headers (bare names such as
# QMessageBox).
cmake_minimum_required(VERSION 3.25)
set(order platform store frame startup shell tagmap table calendar storm notes exchange viewer library)
set(core_files "")
set(ui_files "")
set(forbidden_qt_headers "")
if(LAYERS_FILE AND EXISTS "${LAYERS_FILE}")
  include("${LAYERS_FILE}")
endif()
set(forbidden_qt_modules QtWidgets QtMultimedia QtMultimediaWidgets QtPrintSupport QtSvgWidgets)

# The file a quoted include points at (it may not exist).
function(include_target src name out)
  get_filename_component(dir "${src}" DIRECTORY)
  if(name MATCHES "^\\.\\.?/")
    get_filename_component(path "${dir}/${name}" ABSOLUTE)
  elseif(EXISTS "${SOURCE_DIR}/${name}")
    get_filename_component(path "${SOURCE_DIR}/${name}" ABSOLUTE)
  else()
    get_filename_component(path "${dir}/${name}" ABSOLUTE)
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The project file an include line names, or "" when it names none. The
# project root is on the include path, so <store/x.h> names a project file as
# "store/x.h" does; an angle include that is no project file is a library's.
function(project_include src line out)
  string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts "${line}")
  list(GET parts 0 kind)
  list(GET parts 1 name)
  set(path "")
  if(kind STREQUAL "\"")
    include_target("${src}" "${name}" path)
  elseif(EXISTS "${SOURCE_DIR}/${name}")
    get_filename_component(path "${SOURCE_DIR}/${name}" ABSOLUTE)
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The name an include line gives, without its quotes or brackets.
function(include_name line out)
  string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

set(failures "")
list(LENGTH order count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET order ${i} folder)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(src ${sources})
    file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+[<\"]")
    foreach(line ${includes})
      include_name("${line}" name)
      project_include("${src}" "${line}" path)
      if(path STREQUAL "")
        continue()
      endif()
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${path}")
      string(REGEX MATCH "^[a-z_]+/" target "${rel}")
      string(REPLACE "/" "" target "${target}")
      list(FIND order "${target}" j)
      if(j GREATER i AND NOT ((folder STREQUAL "viewer") AND (target STREQUAL "library")))
        string(APPEND failures "\n  ${src}: ${folder}/ may not include ${target}/ (\"${name}\")")
      endif()
      # The item store answers outcomes; the frame above it shows them.
      if(folder STREQUAL "store" AND rel STREQUAL "platform/dialogs.h")
        string(APPEND failures "\n  ${src}: store/ shows no message (\"${name}\"): the frame shows what it answers")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(src ${core_files})
  if(NOT EXISTS "${src}")
    continue()
  endif()
  file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+[<\"]")
  foreach(line ${includes})
    include_name("${line}" name)
    project_include("${src}" "${line}" path)
    if(path STREQUAL "" OR NOT EXISTS "${path}")
      # A library's header, however it is spelt: "QtWidgets/QMessageBox"
      # finds Qt's header as <QtWidgets/QMessageBox> does.
      string(REGEX MATCH "^[A-Za-z]+" module "${name}")
      if(module IN_LIST forbidden_qt_modules OR name IN_LIST forbidden_qt_headers)
        string(APPEND failures "\n  ${src}: a core file may not include <${name}>")
      endif()
    elseif(path IN_LIST ui_files AND NOT path IN_LIST core_files)
      string(APPEND failures "\n  ${src}: a core file may not include the window header \"${name}\"")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The layers of the program are crossed:${failures}")
endif()
