#pragma once
// Folders of one run of the program inside a folder that every running
// instance shares (the per-user folder of the private temporary folders), so
// that one instance's end never removes what another one still uses. Safe to
// call from any thread.
//
// A run's folder is named "run-<process id>-<6 letters>", has mode 0700 and
// is locked (flock, shared) by its instance for the whole run through an open
// descriptor of the folder itself, so it holds only what the program writes
// (the system's cleaner of temporary folders honours such a lock too). The
// system releases the lock whenever the process ends, crash included, and a
// process id may be reused: the lock, not the number, tells a live run from
// an ended one. A folder appears under its run name with its lock already
// held, so another instance never takes a run being made for an ended one.

#include <QString>

namespace platform {

// This run's folder inside parent, made (with parent) when missing; the same
// folder on every call while it exists. Making it also removes the folders
// that ended runs left in parent. "" when it cannot be made.
QString ownRunFolder(const QString& parent);

// Removes this run's folder inside parent with all it holds, ignoring errors,
// and releases its lock; a later ownRunFolder makes a new one.
void removeOwnRunFolder(const QString& parent);

// Removes the folders of runs that have ended (their lock is free), with all
// they hold, ignoring errors; returns how many folders of other runs stay in
// parent: runs still running, and runs being made (a folder still under its
// passing name, for an hour at most).
int removeEndedRunFolders(const QString& parent);

}  // namespace platform
