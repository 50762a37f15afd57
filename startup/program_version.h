#pragma once
// The program's version history and the version it names, written in the
// trace at start and shown by the texts of the shell (shell/program_texts.h).

#include <QString>

// The version history (newest first), or only the version string when version_only.
QString Version_history_text(bool version_only);
// "4.0.<nr> (<dd/Mon/yyyy>)" from the newest entry of the history.
QString Program_version();
