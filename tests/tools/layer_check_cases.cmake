# Cases of the layer check (tools/check_layers.cmake): a small tree per case,
# checked as a build checks the program; each case says whether the check
# refuses it and what its message names.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P layer_check_cases.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")

# case name, file (relative), its text, "core" when it belongs to a core
# library, the text the refusal names ("" when the tree must pass)
function(run_case name file text kind expected)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/platform" "${root}/store" "${root}/frame" "${root}/startup" "${root}/shell" "${root}/tagmap")
  file(WRITE "${root}/platform/dialogs.h" "#pragma once\n")
  file(WRITE "${root}/frame/refresh.h" "#pragma once\n")
  file(WRITE "${root}/startup/preferences.h" "#pragma once\n")
  file(WRITE "${root}/shell/main_window.h" "#pragma once\n")
  file(WRITE "${root}/tagmap/tagmap_window.h" "#pragma once\n")
  file(WRITE "${root}/${file}" "${text}\n")
  set(core "")
  if(kind STREQUAL "core")
    set(core "${root}/${file}")
  endif()
  file(WRITE "${root}/layers.cmake"
    "set(core_files \"${core}\")\nset(ui_files \"${root}/tagmap/tagmap_window.h\")\nset(forbidden_qt_headers \"QMessageBox;QWidget\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DLAYERS_FILE=${root}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n  ${name}: refused a sound tree: ${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n  ${name}: passed, should be refused" PARENT_SCOPE)
  elseif(NOT err MATCHES "${expected}")
    set(failures "${failures}\n  ${name}: refused without naming ${expected}: ${err}" PARENT_SCOPE)
  endif()
endfunction()

run_case(earlier_folder "tagmap/rules.cpp" "#include \"store/session.h\"" "core" "")
run_case(later_folder "store/rows.cpp" "#include \"startup/preferences.h\"" "" "store/ may not include startup/")
# The item store opens no window: the frame around it is above it.
run_case(store_below_frame "store/rows.cpp" "#include \"frame/refresh.h\"" "" "store/ may not include frame/")
run_case(frame_above_store "frame/refresh.cpp" "#include \"store/session.h\"" "core" "")
# It shows no message either: what it answers, the frame shows.
run_case(store_shows_no_message "store/rows.cpp" "#include \"platform/dialogs.h\"" "core" "store/ shows no message")
run_case(store_shows_no_message_climbed "store/rows.cpp" "#include \"../platform/dialogs.h\"" "core" "store/ shows no message")
run_case(frame_shows_messages "frame/messages.cpp" "#include \"platform/dialogs.h\"" "core" "")
run_case(later_folder_climbed "store/rows.cpp" "#include \"../startup/preferences.h\"" "" "store/ may not include startup/")
run_case(widget_module_in_core "tagmap/rules.cpp" "#include <QtWidgets/QMessageBox>" "core" "QtWidgets/QMessageBox")
run_case(bare_widget_in_core "tagmap/rules.cpp" "#include <QMessageBox>" "core" "QMessageBox")
run_case(sound_in_core "tagmap/rules.cpp" "#include <QtMultimedia/QSoundEffect>" "core" "QtMultimedia")
run_case(window_header_in_core "tagmap/rules.cpp" "#include \"tagmap/tagmap_window.h\"" "core" "window header")
run_case(later_folder_angle "store/rows.cpp" "#include <startup/preferences.h>" "" "store/ may not include startup/")
run_case(library_header_angle "store/rows.cpp" "#include <QtCore/QString>" "" "")
run_case(widget_module_quoted_in_core "tagmap/rules.cpp" "#include \"QtWidgets/QMessageBox\"" "core" "QtWidgets/QMessageBox")
run_case(bare_widget_quoted_in_core "tagmap/rules.cpp" "#include \"QMessageBox\"" "core" "QMessageBox")
run_case(window_header_angle_in_core "tagmap/rules.cpp" "#include <tagmap/tagmap_window.h>" "core" "window header")
run_case(widget_in_ui "tagmap/window.cpp" "#include <QMessageBox>" "" "")
# The session (startup/) reaches the shell above it through its face only.
run_case(session_into_shell "startup/opening.cpp" "#include \"shell/main_window.h\"" "" "startup/ may not include shell/")
run_case(shell_onto_session "shell/main_menu.cpp" "#include \"startup/preferences.h\"" "" "")

if(failures)
  message(FATAL_ERROR "Layer check cases failed:${failures}")
endif()
