#pragma once
// The bodies of the shell's own commands: the general menu's entries that
// the menu form carries out itself (help files, the lock, the options held in
// its check marks, the item and map openers that ask first), the toolbar's
// print, general menu and close-all buttons, and the keys of the main
// window's background. Each is installed into the command registry
// (frame/commands.h) as the command's own body: a command that another part
// installs replaces it.
//
// Part of the shell (shell/).

#include <QString>
#include <QStringList>

// Installs the bodies; called when the menu form or the toolbar is built.
void Install_shell_commands();

// The readme file of the edition in the program folder.
QString Readme_path();
// The text of the support message.
QString Support_message_text(const QStringList& contacts);
// Some window of the program holds text that is not saved (it marks itself
// with QWidget::setWindowModified).
bool Any_window_holds_unsaved_text();
// "Skip password check if password is blank on/off".
void m_skip_login_Click();
