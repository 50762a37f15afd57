#pragma once
// Texts the program writes about itself.

#include <QString>

// The version history (newest first), or only the version string when version_only.
QString Version_history_text(bool version_only);
// "4.0.<nr> (<dd/Mon/yyyy>)" from the newest entry of the history.
QString Program_version();
