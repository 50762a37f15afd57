#pragma once
// What the opening's tests share: the start's hooks made quiet (no due-item
// check, clean-up, maps, help, tips or sticky notes), and a count of the
// progress window's appearances on the screen.

#include <QApplication>
#include <QEvent>
#include <QObject>

#include "frame/commands.h"
#include "startup/hooks.h"

namespace testsupport {

inline void Install_quiet_start_hooks() {
    StartupHooks h;
    h.check_expired_items = [](bool&) {};
    h.clean_up_database = [] {};
    h.new_map_session = [] {};
    h.open_topic = [](const QString&) {};
    h.open_start_maps = [](bool) {};
    startup_hooks::install(h);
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
