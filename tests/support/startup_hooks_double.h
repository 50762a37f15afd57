#pragma once
// The start-up's hooks in the tests: each does what its member holds, and
// nothing while the member is empty; the start sound plays through the
// platform's sound (the world's double) when sounds are on and the file
// exists. Every reset of the modules (each test world) empties the members
// and installs this double again in place of the program's own hooks; a test
// fills in what it watches or needs of the program's parts.

#include <QString>
#include <functional>

#include "startup/hooks.h"

namespace testsupport {

class StartupHooksDouble final : public StartupHooks {
public:
    std::function<void(bool& open_calendar)> on_check_expired_items;
    std::function<void()> on_clean_up_database;
    std::function<void()> on_new_map_session;
    std::function<void(const QString& map_name)> on_open_topic;
    std::function<void(bool tell)> on_open_start_maps;
    std::function<void(int topic)> on_show_help_topic;
    std::function<void(const QString& wav_file, bool wait)> on_play_sound_file;

    void check_expired_items(bool& open_calendar) override;
    void clean_up_database() override;
    void new_map_session() override;
    void open_topic(const QString& map_name) override;
    void open_start_maps(bool tell) override;
    void show_help_topic(int topic) override;
    void play_sound_file(const QString& wav_file, bool wait) override;
};

// The double, installed (a test that installed the program's own hooks gets
// the double back).
StartupHooksDouble& Startup_hooks_double();

}  // namespace testsupport
