#pragma once
// Texts the program writes about itself (the version history, the about text,
// the hot-key list), shown in the text window, and the calls into the help.
//
// Part of the shell (shell/), above the session (startup/).

#include <QString>

#include "startup/program_version.h"

class QWidget;


// Registry setting with the publisher's web address; empty by default.
inline constexpr const char* kPublisherWebAddressSetting = "publisher_web_address";
QString Publisher_web_address();

// Shows the text in the text window (a window that is open takes the new text
// and title) with the main window's icon, not modal.
void Show_text_window(const QString& text, const QString& title);

// The texts of the three windows below.
QString Version_history_window_text();
QString About_text();
// The hot-key list for the collection table as it stands.
QString Hot_keys_text();

void Show_version_history();
void Show_about();
void Show_hot_keys();

// Opens the help at the topic of a context number (the form is the caller's window).
void Show_help_topic(QWidget* form, long context);
// Open the help's contents (at start-up without a remembered database, and
// from the menu's "User's guide and tutorial").
void Show_help_finder();
void Show_help_contents();

// Installs the commands of the general menu's Help entries and the menu's
// hooks (running items, sounds, the publisher's address and contacts):
// called once by the program before the first opening.
void Install_texts_tips_and_help_hooks();
