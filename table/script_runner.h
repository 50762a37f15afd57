#pragma once
// Runs the item script of a content: RUN= starts a program or opens a path or
// address, WAIT= waits (for some seconds, or for a window whose title begins
// with a text), KEYS= types keys into the window that has the focus. While the
// script runs the main window is hidden; it is shown again however the script
// ends. While it waits, a small window (which never takes the focus) says so;
// a click on it stops the script.
//
// Windows of other programs and typed keys are services of the desktop
// session: under X11 they use the window list of the window manager and the
// X11 test extension. Where the session offers neither, a WAIT= with a title
// or a KEYS= line stops the script with a message.

#include <QString>
#include <QVector>
#include <memory>

#include "table/item_commands.h"

class ScriptDesktop {
public:
    virtual ~ScriptDesktop() = default;
    // False with the reason when windows of other programs cannot be found
    // or keys cannot be sent in this session.
    virtual bool available(QString& why) = 0;
    // The first top-level window whose title begins with the prefix (any
    // case), other than except (the program's own window telling that the
    // script waits); 0 when none.
    virtual quint64 findWindow(const QString& prefix, quint64 except) = 0;
    virtual void focusWindow(quint64 window) = 0;
    // Types the keys into the window that has the focus.
    virtual bool sendKeys(const QVector<KeyStroke>& keys, QString& error) = 0;
};

// The X11 desktop (or one that is never available when built without it).
std::unique_ptr<ScriptDesktop> Make_x11_script_desktop();

namespace script_runner_module {
void reset();
// Tests put their own desktop in place (nullptr: the X11 one).
void set_desktop(std::shared_ptr<ScriptDesktop> desktop);
}  // namespace script_runner_module

// Runs the script of the content (see Parse_item_script).
void Run_item_script(const QString& content);
// The target of a RUN= line: a program (an executable file or a name found on
// the PATH) followed by its arguments, separated by blanks, with double
// quotes around an argument that holds blanks, is started directly; so is an
// executable file that the whole text names (its path may hold blanks); "~/"
// is the home folder. Any other text is opened as a path or address, or
// searched on the web.
void Run_script_target(const QString& text);
