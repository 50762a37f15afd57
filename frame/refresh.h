#pragma once
// The refresh of every open view after a change to the database, and what the
// active view shows.
//
// Every procedure that writes items, categories or maps calls
// Refresh_all_views afterwards. The walk keeps its fixed order (calendar,
// tree, tables, tag maps, editors), runs inside one transaction of the
// session, and goes on past a window that fails: the first failure is shown
// once, with the common error message, when the outermost refresh ends.
//
// A refresh never takes the user's window away: the window the user works in
// keeps the keyboard and stays in front, and stays the active view, whatever
// a view's refresh gave the focus to or activated meanwhile (the windows'
// side holds them through the walk, Install_refresh_focus_keeper). A view
// that closed during the walk is not brought back.

#include <QString>
#include <QtGlobal>
#include <functional>

#include "frame/view_protocol.h"

void Refresh_all_views();
// As Refresh_all_views, skipping the tag maps that show this map name (ignoring case).
void Refresh_views_except_map(const QString& map_name);
// The tag maps (slots 1 to GLB_map_count), then the editors.
void Refresh_maps_and_edit_forms();
// The loaded tables, collection slots 1 to 45.
void Refresh_all_tables();
// While set, a refresh that fails because another program holds the
// database's lock shows nothing: the views are closing for the end of the
// program or a database switch, which tells the user once that the database
// is in use. Other failures are shown as always.
void Refresh_quiet_when_locked(bool quiet);

// What holds the user's window through a refresh: called as the outermost
// walk begins, it answers what puts back, as the walk ends, the window that
// had the keyboard and was in front, with its control, when a refresh moved
// them to another window. Installed by the windows' side
// (frame/refresh_focus.h); an empty one holds nothing.
using Refresh_focus_hold = std::function<std::function<void()>()>;
void Install_refresh_focus_keeper(Refresh_focus_hold hold);

// Asks the active view (GLB_active_form, GLB_active_slot) what it shows.
// False, with item 0, empty SQL of items, slot 45 and empty map text, when no
// open view answers. The calendar answers its item, its fixed query and slot 0.
bool Get_active_form_attributes(ViewAttributes& attributes);

// A table, random map, random item window, tag map, the map list or the file
// search is open (the calendar, tree, editors and pad do not count).
bool Any_view_open();
