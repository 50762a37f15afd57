#pragma once
// A temporary world for one test: program folder, home, settings file, item
// stores made from a table of rows, and doubles for the dialogs, the shell,
// sound, the clock and the screen. LANG, TZ, TMPDIR and the locale are fixed.
// Everything is removed when the world goes away.

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/services.h"
#include "tests/support/waits.h"

// Readable values in test failure messages.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QDateTime& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() : std::string("(invalid date)"));
}
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << (c.isValid() ? c.name().toStdString() : std::string("(invalid colour)"));
}

namespace testsupport {

// Answers dialogs from a queue and records every prompt. A dialog without a
// queued answer of its kind fails the test (ADD_FAILURE) and gets Cancel.
class FakeDialogs : public platform::Dialogs {
public:
    struct Prompt {
        QString kind;  // "message", "input", "open", "save", "folder", "color"
        QString title;
        QString text;  // message text, input prompt, file dialog filter
        platform::Buttons buttons = platform::Buttons::Ok;
        platform::Icon icon = platform::Icon::None;
        QString defaultValue;  // input default, file dialog start folder
        int defaultButton = 1;  // message boxes: the default button, 1 to 3
    };

    void answerMessage(platform::Answer a);
    void answerInput(const QString& text);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);
    void answerFolder(const QString& path);
    void answerColor(std::optional<QColor> color);

    std::vector<Prompt> prompts;
    // Texts of the message prompts, in order.
    QStringList messages() const;
    bool allAnswered() const { return answers_.empty(); }

    platform::Answer message(const platform::MessageBox& box) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultValue) override;
    QString openFile(const QString& title, const QString& startDir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& startPath, const QString& filter) override;
    // Recorded as "open or new"; answered from answerOpenFile.
    QString openOrNewFile(const QString& title, const QString& startDir, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startDir) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;

private:
    struct Answer {
        QString kind;
        QVariant value;
    };
    std::deque<Answer> answers_;
    std::optional<Answer> take(const QString& kind);
};

class FakeShell : public platform::Shell {
public:
    struct Call {
        QString kind;  // "path", "url", "program"
        QString target;
        QStringList arguments;
    };
    std::vector<Call> calls;
    bool succeed = true;
    QStringList handledSchemes;

    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool hasHandlerFor(const QString& scheme) override;
};

class FakeSound : public platform::Sound {
public:
    QStringList played;
    int stops = 0;
    bool looping = false;  // whether the last file was started looping
    bool device = true;    // whether the machine has a sound device
    bool play(const QString& wavFile) override;
    bool playLooping(const QString& wavFile) override;
    void stop() override;
    bool heard() override { return device; }
};

class FakeClock : public platform::Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0));
    qint64 mono = 1000000;
    void advanceMs(qint64 ms);  // moves both clocks
    QDateTime now() override;
    qint64 monotonicMs() override;
};

class FakeScreen : public platform::Screen {
public:
    QRect screen = QRect(0, 0, 1024, 768);
    QRect usable = QRect(0, 0, 1024, 738);  // taskbar of 30 pixels at the bottom
    QRect geometry() override { return screen; }
    QRect usableGeometry() override { return usable; }
};

// One row of repos; fields left out are Null (text fields: Null too).
// Tests write rows with designated initializers ({.collection = "Agenda",
// .title = "x"}); GCC 12 warns about every field left out of those, which is
// the point of them here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct ItemRow {
    QString collection;
    QString cat;
    QString title;
    QString content;
    QString mark;
    QString itemId;
    QString seq;
    QVariant dateExpiry;  // QDateTime, or text as stored, or null
    QVariant dateRemind;
    QVariant dateNotified;
    QVariant dateRef;
    qint64 itemNr = 0;  // 0: the next counter value
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    QString root() const;           // the temporary folder holding everything
    QString programFolder() const;  // $ZEDOZADA_HOME
    QString home() const;           // $HOME
    QString path(const QString& name) const;  // root()/name

    // Makes an item store (under root unless the name is absolute) from rows;
    // returns its path.
    QString makeItemStore(const QString& name, const std::vector<ItemRow>& rows = {},
                          const QString& password = {});
    // Opens the program's session on an item store as the program's opening
    // does (Open_session); GLB_db_path is left to the test.
    void openSession(const QString& path, const QString& password = {});

    std::shared_ptr<FakeDialogs> dialogs;
    std::shared_ptr<FakeShell> shell;
    std::shared_ptr<FakeSound> sound;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<platform::Settings> settings;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldZedHome_, oldXdgConfig_, oldXdgData_;
    QByteArray oldTz_, oldLang_, oldTmpdir_;
    QLocale oldLocale_;
};

// The project's tests/data folder and the resources folder of the source
// tree, as the build found them.
QString testDataFolder();
QString sourceResourcesFolder();

// Removes a folder and everything in it, names that are not UTF-8 included
// (Qt's own removal skips those and leaves the folder behind).
void removeFolder(const QString& folder);

// Clears every module's variables (each module's reset), so that a test starts
// from the state of a program that has just started.
void resetModuleState();

}  // namespace testsupport
