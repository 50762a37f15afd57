#pragma once
// What the opening's tests share: the start's hooks made quiet (no due-item
// check, clean-up, maps, help, tips or sticky notes), and a count of the
// progress window's appearances on the screen.

#include <QApplication>
#include <QEvent>
#include <QObject>

#include "frame/commands.h"
#include "tests/support/startup_hooks_double.h"

namespace testsupport {

inline void Install_quiet_start_hooks() {
    StartupHooksDouble& h = Startup_hooks_double();
    h.on_check_expired_items = nullptr;
    h.on_clean_up_database = nullptr;
    h.on_new_map_session = nullptr;
    h.on_open_topic = nullptr;
    h.on_open_start_maps = nullptr;
    for (CommandId id : {CommandId::OpenAllStickyNotes, CommandId::Tips, CommandId::UserManual})
        Install_command(id, [] {});
}

class ProgressShows : public QObject {
public:
    ProgressShows() { qApp->installEventFilter(this); }
    ~ProgressShows() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("f_please_wait")) ++count;
        return false;
    }
};

}  // namespace testsupport
