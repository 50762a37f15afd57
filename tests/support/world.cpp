// The temporary world of a test and the doubles of the platform services.
#include "tests/support/world.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>
#include <time.h>

#include "platform/db.h"
#include "platform/paths.h"
#include "platform/serial.h"
#include "store/session.h"
#include "tests/support/fake_serial.h"

namespace testsupport {

// ---- FakeDialogs -----------------------------------------------------------

void FakeDialogs::answerMessage(platform::Answer a) { answers_.push_back({QStringLiteral("message"), static_cast<int>(a)}); }
void FakeDialogs::answerInput(const QString& text) { answers_.push_back({QStringLiteral("input"), text}); }
// Serves openFile and openOrNewFile alike, since both take an answer of the kind "open".
void FakeDialogs::answerOpenFile(const QString& path) { answers_.push_back({QStringLiteral("open"), path}); }
void FakeDialogs::answerSaveFile(const QString& path) { answers_.push_back({QStringLiteral("save"), path}); }
void FakeDialogs::answerFolder(const QString& path) { answers_.push_back({QStringLiteral("folder"), path}); }
// No colour is queued as an invalid QVariant, which chooseColor hands back as no choice. A test
// can so play a cancelled dialog without the failure that a missing answer brings.
void FakeDialogs::answerColor(std::optional<QColor> color) {
    answers_.push_back({QStringLiteral("color"), color ? QVariant(*color) : QVariant()});
}

QStringList FakeDialogs::messages() const {
    QStringList out;
    for (const auto& p : prompts)
        if (p.kind == QLatin1String("message")) out << p.text;
    return out;
}

// The first queued answer of this kind; answers of other kinds keep their places.
std::optional<FakeDialogs::Answer> FakeDialogs::take(const QString& kind) {
    // Answers of one kind are used in the order they were queued. With "input", "message", "input"
    // in the queue, a message takes the second entry and leaves both inputs in order.
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->kind == kind) {
            // Copied out first, because erase invalidates the iterator.
            Answer a = *it;
            answers_.erase(it);
            return a;
        }
    }
    // Relies on the caller having pushed its prompt before calling take; with no prompt recorded,
    // back() would have nothing to refer to.
    const Prompt& p = prompts.back();
    // ADD_FAILURE marks the test as failed but lets it run on, so each dialog still needs a
    // fallback to return.
    ADD_FAILURE() << "Unexpected " << kind.toStdString() << " dialog (no answer queued): title \""
                  << p.title.toStdString() << "\", text \"" << p.text.toStdString() << "\"";
    return std::nullopt;
}

// Records the whole box before looking for an answer, so the prompt is kept even when none is
// queued. The fallback is then Cancel, whether or not the box offers that button.
platform::Answer FakeDialogs::message(const platform::MessageBox& box) {
    Prompt p;
    p.kind = QStringLiteral("message");
    p.title = box.title;
    p.text = box.text;
    p.buttons = box.buttons;
    p.icon = box.icon;
    p.defaultButton = box.defaultButton;
    prompts.push_back(p);
    const auto a = take(p.kind);
    return a ? static_cast<platform::Answer>(a->value.toInt()) : platform::Answer::Cancel;
}

QString FakeDialogs::input(const QString& prompt, const QString& title, const QString& defaultValue) {
    Prompt p;
    p.kind = QStringLiteral("input");
    p.title = title;
    p.text = prompt;
    p.defaultValue = defaultValue;
    prompts.push_back(p);
    const auto a = take(p.kind);
    // Without a queued answer the result is a null string, while a queued empty text is passed on
    // as the answer.
    return a ? a->value.toString() : QString();
}

QString FakeDialogs::openFile(const QString& title, const QString& startDir, const QString& filter) {
    // There is no message text here, so the filter is recorded along with the start folder; Ok and
    // None merely fill the button and icon places.
    prompts.push_back({QStringLiteral("open"), title, filter, platform::Buttons::Ok, platform::Icon::None, startDir});
    const auto a = take(QStringLiteral("open"));
    return a ? a->value.toString() : QString();
}

QString FakeDialogs::openOrNewFile(const QString& title, const QString& startDir, const QString& filter) {
    prompts.push_back(
        {QStringLiteral("open or new"), title, filter, platform::Buttons::Ok, platform::Icon::None, startDir});
    // The prompt is recorded as "open or new" but the answer is taken as "open". Tests can tell
    // the two dialogs apart in prompts, while a missing answer is reported as an "open" dialog.
    const auto a = take(QStringLiteral("open"));
    return a ? a->value.toString() : QString();
}

QString FakeDialogs::saveFile(const QString& title, const QString& startPath, const QString& filter) {
    prompts.push_back({QStringLiteral("save"), title, filter, platform::Buttons::Ok, platform::Icon::None, startPath});
    const auto a = take(QStringLiteral("save"));
    return a ? a->value.toString() : QString();
}

QString FakeDialogs::chooseFolder(const QString& title, const QString& startDir) {
    prompts.push_back({QStringLiteral("folder"), title, QString(), platform::Buttons::Ok, platform::Icon::None, startDir});
    const auto a = take(QStringLiteral("folder"));
    return a ? a->value.toString() : QString();
}

std::optional<QColor> FakeDialogs::chooseColor(const QColor& initial) {
    // The starting colour is kept as its name, such as #ff0000 for red, or as an empty string when
    // it is not valid.
    prompts.push_back({QStringLiteral("color"), QString(), QString(), platform::Buttons::Ok, platform::Icon::None,
                       initial.isValid() ? initial.name() : QString()});
    const auto a = take(QStringLiteral("color"));
    // Two cases end here: no answer was queued, which has already failed the test, or the queued
    // answer was no colour.
    if (!a || !a->value.isValid()) return std::nullopt;
    return a->value.value<QColor>();
}

// ---- FakeShell, FakeSound, FakeClock --------------------------------------

bool FakeShell::openPath(const QString& path) {
    calls.push_back({QStringLiteral("path"), path, {}});
    return succeed;
}

bool FakeShell::openUrl(const QUrl& url) {
    // Recorded in encoded form, so a test must expect a%20b where the address holds a space.
    calls.push_back({QStringLiteral("url"), url.toString(QUrl::FullyEncoded), {}});
    return succeed;
}

bool FakeShell::startProgram(const QString& program, const QStringList& arguments) {
    calls.push_back({QStringLiteral("program"), program, arguments});
    return succeed;
}

bool FakeShell::hasHandlerFor(const QString& scheme) { return handledSchemes.contains(scheme, Qt::CaseInsensitive); }

// The request is recorded even if the file is missing; the result only tells whether a regular
// file is there. A plain play also ends a loop, as stop does, but does not count as a stop.
bool FakeSound::play(const QString& wavFile) {
    played << wavFile;
    looping = false;
    return QFileInfo(wavFile).isFile();
}

bool FakeSound::playLooping(const QString& wavFile) {
    played << wavFile;
    looping = true;
    return QFileInfo(wavFile).isFile();
}

void FakeSound::stop() {
    ++stops;
    looping = false;
}

// Moves the calendar time and the monotonic count by the same amount, so that code measuring with
// either sees the same time pass.
void FakeClock::advanceMs(qint64 ms) {
    current = current.addMSecs(ms);
    mono += ms;
}

QDateTime FakeClock::now() { return current; }

qint64 FakeClock::monotonicMs() { return mono; }

// ---- World -----------------------------------------------------------------

namespace {

void setEnv(const char* name, const QByteArray& value) {
    // qgetenv gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing. Testing for null restores that difference.
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
}

}  // namespace

World::World() {
    // Comes first, so that nothing a previous test left in the modules is carried into this world.
    resetModuleState();
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot make the temporary world folder";
        return;
    }
    const QString r = dir_.path();
    for (const char* sub : {"home", "prog", "config", "data", "tmp"}) QDir(r).mkpath(QString::fromLatin1(sub));

    // The old values have to be read before the assignments below replace them; the destructor
    // puts them back.
    oldHome_ = qgetenv("HOME");
    oldZedHome_ = qgetenv("ZEDOZADA_HOME");
    oldXdgConfig_ = qgetenv("XDG_CONFIG_HOME");
    oldXdgData_ = qgetenv("XDG_DATA_HOME");
    oldTz_ = qgetenv("TZ");
    oldLang_ = qgetenv("LANG");
    oldTmpdir_ = qgetenv("TMPDIR");
    oldLocale_ = QLocale();

    qputenv("HOME", QFile::encodeName(home()));
    qputenv("ZEDOZADA_HOME", QFile::encodeName(programFolder()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    // The C library keeps the time zone it has read, so tzset must follow the change for UTC to
    // take effect.
    qputenv("TZ", "UTC");
    ::tzset();
    qputenv("LANG", "C.UTF-8");
    // A day/month/year locale, as the program's dates are written.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    platform::setResourcesFolder(sourceResourcesFolder());

    // The world and the installed services share these objects. A test queues answers and reads
    // records through the members while the program uses the same doubles.
    dialogs = std::make_shared<FakeDialogs>();
    shell = std::make_shared<FakeShell>();
    sound = std::make_shared<FakeSound>();
    clock = std::make_shared<FakeClock>();
    screen = std::make_shared<FakeScreen>();
    // Not a double but the platform's own settings class, pointed at a file under the temporary
    // folder.
    settings = std::make_shared<platform::Settings>(path(QStringLiteral("config/zedozada/zedozada.conf")));

    platform::Services s;
    s.dialogs = dialogs;
    s.shell = shell;
    s.sound = sound;
    s.clock = clock;
    s.screen = screen;
    s.settings = settings;
    platform::install(s);
    // No serial port of the machine is touched: a test that dials installs its own double.
    platform::installSerial(std::make_shared<FakeSerial>());
}

World::~World() {
    setEnv("HOME", oldHome_);
    setEnv("ZEDOZADA_HOME", oldZedHome_);
    setEnv("XDG_CONFIG_HOME", oldXdgConfig_);
    setEnv("XDG_DATA_HOME", oldXdgData_);
    // As in the constructor, tzset follows, or the C library would go on with UTC.
    setEnv("TZ", oldTz_);
    ::tzset();
    setEnv("LANG", oldLang_);
    setEnv("TMPDIR", oldTmpdir_);
    QLocale::setDefault(oldLocale_);
    platform::setResourcesFolder(QString());
    removeFolder(dir_.path());
    // The doubles stay installed: nothing after a world may reach the user's
    // real settings, dialogs or desktop.
}

QString testDataFolder() { return QStringLiteral(ZEDOZADA_TEST_DATA); }

QString sourceResourcesFolder() { return QDir::cleanPath(QStringLiteral(ZEDOZADA_RESOURCES_DIR)); }

void removeFolder(const QString& folder) {
    // An empty name would become an empty path, so there is nothing to remove.
    if (folder.isEmpty()) return;
    // With an error code remove_all reports a failed deletion here instead of throwing, which
    // matters as the destructor of World calls this.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ignored);
}

QString World::root() const { return dir_.path(); }
QString World::programFolder() const { return path(QStringLiteral("prog")); }
QString World::home() const { return path(QStringLiteral("home")); }
QString World::path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

namespace {

// Empty text is stored as NULL, so a row cannot hold an empty string in these columns.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

QVariant dateOrNull(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QVariant();
    if (v.typeId() == QMetaType::QDateTime) return platform::dateTimeToStored(v.toDateTime());
    // A date without a time is taken as midnight at its start.
    if (v.typeId() == QMetaType::QDate) return platform::dateTimeToStored(QDateTime(v.toDate(), QTime(0, 0)));
    // Any other value goes in as its text, unparsed, so a test can store a date in whatever form
    // it wants to try; empty text becomes NULL.
    const QString s = v.toString();
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

void World::openSession(const QString& path, const QString& password) { Open_session(path, password); }

QString World::makeItemStore(const QString& name, const std::vector<ItemRow>& rows, const QString& password) {
    // A relative name lands under the world's folder, so "sub/a.db" becomes sub/a.db below root()
    // and the next line creates sub. An absolute name is used as it stands.
    const QString file = QFileInfo(name).isAbsolute() ? name : path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    platform::Database::createItemStore(file, password);
    // Without rows the new store is left as created, and no connection is opened.
    if (rows.empty()) return file;

    auto db = platform::Database::open(file, password);
    platform::Transaction t(*db);
    for (const ItemRow& r : rows) {
        // The values are bound by position: twelve columns, twelve placeholders and twelve values
        // in the same order, so a new column must be added in all three places. An item number of
        // zero or less is bound as NULL.
        db->execute(QStringLiteral("insert into repos (item_nr, collection, cat, mark, item_id, seq, item_title, "
                                   "item_content, date_expiry, date_remind, date_notified, date_ref) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {r.itemNr > 0 ? QVariant(r.itemNr) : QVariant(), textOrNull(r.collection), textOrNull(r.cat),
                     textOrNull(r.mark), textOrNull(r.itemId), textOrNull(r.seq), textOrNull(r.title),
                     textOrNull(r.content), dateOrNull(r.dateExpiry), dateOrNull(r.dateRemind),
                     dateOrNull(r.dateNotified), dateOrNull(r.dateRef)});
    }
    t.commit();
    // Closed before the path is returned, so the caller can open the store without this connection
    // still on it.
    db->close();
    return file;
}

}  // namespace testsupport
