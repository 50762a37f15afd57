#pragma once
// The folders the program works in.

#include <QString>

namespace platform {

// The per-user program folder: $ZEDOZADA_HOME, else $XDG_DATA_HOME/zedozada
// (~/.local/share/zedozada). Holds trace.flg, trace.txt, sounds, lang.db,
// help and readme files, general.dat, buff.tmp and the "tmp" folder.
QString programFolder();
// Where the installed resources are (copied into the program folder at start).
QString resourcesFolder();
void setResourcesFolder(const QString& folder);
// Where the resources made at build time are (lang.db); "" when there are none.
QString generatedResourcesFolder();
// "~/Veltrano Data": the user's database folder.
QString dataFolder();
// This run's private temporary folder (mode 0700), created when missing: a
// folder of its own inside the per-user "zedozada-<uid>" of the system's
// temporary folder, which no other running instance removes (see
// run_folders.h). Text exports and the other temporary files go there.
QString privateTempFolder();
// Removes this run's private temporary folder with all it holds, and the ones
// that runs no longer running left beside it.
void removePrivateTempFolders();

// Creates the program folder when missing and copies into it the resources it
// lacks (the installed ones, then the generated ones). When the user has no
// database to open (no starter database and no remembered file), also makes
// "~/Veltrano Data/" with one empty item store, so that the file dialog
// offers it.
// Returns the path of that starter database when it was made now, else "".
// What cannot be made (the program folder, the database folder, the starter
// database) raises one error that names each, once all else is made.
QString setUpProgramFolder();

inline constexpr const char* kStarterDatabaseName = "Veltrano.zuk";

}  // namespace platform
