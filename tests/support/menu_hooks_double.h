#pragma once
// The menu form's hooks in the tests: each does or answers what its member
// holds, and nothing (an empty answer) while the member is empty. Every reset
// of the modules (each test world) empties the members and installs this
// double again in place of the program texts' own hooks; a test fills in
// what it watches.

#include <QString>
#include <QStringList>
#include <functional>

#include "shell/main_menu.h"

namespace testsupport {

class MenuHooksDouble final : public MenuHooks {
public:
    std::function<void(const QString& content, bool show_errors)> on_run_item;
    std::function<bool()> on_sound_playing;
    std::function<void()> on_stop_sound;
    std::function<QString()> on_web_site_address;
    std::function<QStringList()> on_support_contacts;

    void run_item(const QString& content, bool show_errors) override {
        if (on_run_item) on_run_item(content, show_errors);
    }
    bool sound_playing() override { return on_sound_playing && on_sound_playing(); }
    void stop_sound() override {
        if (on_stop_sound) on_stop_sound();
    }
    QString web_site_address() override { return on_web_site_address ? on_web_site_address() : QString(); }
    QStringList support_contacts() override { return on_support_contacts ? on_support_contacts() : QStringList(); }
};

// The double, installed (a test that installed the program texts' own hooks
// gets the double back).
MenuHooksDouble& Menu_hooks_double();

}  // namespace testsupport
