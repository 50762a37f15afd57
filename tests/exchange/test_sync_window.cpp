// The synchronisation window and its run, driven as a user drives them:
// the first opening, the rows of the collections, the stored choices, the
// questions of a run with scripted answers, the summaries, the password of
// the foreign database, Cancel, and failures (a refused row, a locked local
// file, a full disk) that stop the run and say what was stored where.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QTimer>
#include <QLocale>
#include <QPushButton>

#include "exchange/registration.h"
#include "exchange/sync_window.h"
#include "frame/progress_window.h"
#include "store/exchange_rows.h"
#include "store/utilities.h"
#include "tests/support/child_as_nobody.h"
#include "tests/support/cpu_timer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/main_window_world.h"

#include <sqlite3.h>
#include <unistd.h>

using platform::Answer;
using testsupport::ItemRow;
using testsupport::MainWindowWorld;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTerminated = QStringLiteral("Synchronization terminated.");

// Stands in for the dialogs while it lives: each message box is shown to
// `seen` first, then answered by the world's queue (or Yes to a question and
// OK to anything else, without a queue).
class Watched : public platform::Dialogs {
public:
    Watched(std::shared_ptr<testsupport::FakeDialogs> queue, std::function<void(const platform::MessageBox&)> seen)
        : queue_(std::move(queue)), seen_(std::move(seen)), saved_(platform::services().dialogs) {
        platform::services().dialogs = std::shared_ptr<platform::Dialogs>(this, [](platform::Dialogs*) {});
    }
    ~Watched() override { platform::services().dialogs = saved_; }
    Answer message(const platform::MessageBox& box) override {
        seen_(box);
        if (queue_) return queue_->message(box);
        return box.buttons == platform::Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    QString input(const QString& p, const QString& t, const QString& d) override { return saved_->input(p, t, d); }
    QString openFile(const QString& t, const QString& s, const QString& f) override { return saved_->openFile(t, s, f); }
    QString saveFile(const QString& t, const QString& s, const QString& f) override { return saved_->saveFile(t, s, f); }
    QString chooseFolder(const QString& t, const QString& s) override { return saved_->chooseFolder(t, s); }
    std::optional<QColor> chooseColor(const QColor& c) override { return saved_->chooseColor(c); }

private:
    std::shared_ptr<testsupport::FakeDialogs> queue_;
    std::function<void(const platform::MessageBox&)> seen_;
    std::shared_ptr<platform::Dialogs> saved_;
};

class SyncWindow : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Register_exchange();
    }
    void TearDown() override {
        if (View* v = Single_view(ViewKind::Sync)) Unload_view(v);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowWorld::TearDown();
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
    // Opens the local store (with a foreign database already chosen when given).
    void openLocal(const std::vector<ItemRow>& rows, const QString& foreign = {}, const QString& password = {}) {
        Params params;
        if (!foreign.isEmpty()) params.push_back({QStringLiteral("sync_foreign_database"), foreign});
        params.push_back({QStringLiteral("date_last_cleanup"), QStringLiteral("2026/03/01")});
        local_path = store(QStringLiteral("local.zuk"), params, password, rows);
        open(local_path, password);
    }
    f_sync* openWindow() {
        Run_menu_entry(QStringLiteral("m_synchronize2"));
        auto* w = dynamic_cast<f_sync*>(Single_view(ViewKind::Sync));
        EXPECT_NE(w, nullptr);
        return w;
    }
    void synchronize(f_sync* w) { QTest::mouseClick(w->b_execute, Qt::LeftButton); }
    QString param(const QString& key) { return Get_general_param(key); }
    // The titles and contents of a collection in a database, sorted.
    static QStringList itemsOf(platform::Database& db) {
        QStringList out;
        auto rs = db.openRecordset(QStringLiteral("select * from repos order by collection, item_title"));
        for (; !rs->eof(); rs->moveNext())
            out << rs->text(QStringLiteral("collection")) + QLatin1Char('/') + rs->text(QStringLiteral("item_title")) +
                       QLatin1Char('=') + rs->text(QStringLiteral("item_content"));
        return out;
    }
    QStringList localItems() { return itemsOf(*GLB_db); }
    QStringList foreignItems(const QString& password = {}) { return itemsOf(*platform::Database::open(foreign_path, password)); }
    QString makeForeign(const std::vector<ItemRow>& rows, const QString& password = {}) {
        foreign_path = world.makeItemStore(QStringLiteral("foreign.zuk"), rows, password);
        return foreign_path;
    }
    void answer(std::initializer_list<Answer> answers) {
        for (Answer a : answers) world.dialogs->answerMessage(a);
    }
    static QString summary(const QString& name, int imported, int exported, int local, int foreign) {
        return QStringLiteral("Synchronization of collection \"%1\" terminated.").arg(name) + kCrLf + kCrLf +
               QStringLiteral("Items imported from foreign database: %1").arg(imported) + kCrLf +
               QStringLiteral("Items exported to foreign database: %1").arg(exported) + kCrLf +
               QStringLiteral("Items overwritten on local database: %1").arg(local) + kCrLf +
               QStringLiteral("Items overwriten on foreign database: %1").arg(foreign);
    }

    QString local_path;
    QString foreign_path;
};

TEST_F(SyncWindow, TheFirstOpeningStoresTheOptionsAndAsksForTheForeignDatabase) {
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "one"}});
    const QString foreign = makeForeign({});
    // The current database under another name is refused.
    const QString alias = world.path(QStringLiteral("alias.zuk"));
    ASSERT_TRUE(QFile::link(local_path, alias));
    world.dialogs->answerOpenFile(alias);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerOpenFile(foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    const auto& p = world.dialogs->prompts;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].title, QStringLiteral("Select the foreign database to synchronize with"));
    EXPECT_EQ(p[0].defaultValue, Parent_dir_of_path(local_path));
    EXPECT_EQ(p[1].text, QStringLiteral("You have selected the current datbase, choose another one."));
    EXPECT_EQ(w->lab_path_foreign_database->text(), foreign);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Synchronizing local database with foreign database"));
    for (const char* key : {"sync_import", "sync_export", "sync_overwrite_local", "sync_overwrite_foreign"})
        EXPECT_EQ(param(QString::fromLatin1(key)), QStringLiteral("1")) << key;
    for (QCheckBox* box : {w->c_import, w->c_export, w->c_overwrite_local, w->c_overwrite_foreign})
        EXPECT_TRUE(box->isChecked());

    // Rows: the available collections, without the mind-management ones, no gaps.
    QList<int> shown;
    int last_top = -1;
    for (int k = 1; k <= kSyncSlots; ++k) {
        if (w->lab_collection[k]->isHidden()) continue;
        shown << k;
        EXPECT_EQ(w->lab_collection[k]->text(), GLB_coll_name[k]);
        EXPECT_GT(w->lab_collection[k]->y(), last_top);
        if (last_top >= 0) {
            EXPECT_EQ(w->lab_collection[k]->y() - last_top, 16);  // 240 twips
        }
        last_top = w->lab_collection[k]->y();
    }
    for (int k : shown) {
        EXPECT_TRUE(GLB_coll_available[k]) << k;
        EXPECT_FALSE(GLB_coll_mind_mgt[k]) << k;
    }
    EXPECT_FALSE(shown.isEmpty());
    // The buttons stand below the last row shown up to slot 41.
    int last41 = 0;
    for (int k : shown)
        if (k <= 41) last41 = k;
    EXPECT_EQ(w->b_execute->y(), w->b_close->y());
    EXPECT_EQ(w->b_execute->y(), w->lab_collection[last41]->y() + platform::twipsToPixels(195 + 200));

    // Closing stores the foreign database and the place.
    QTest::keyClick(w->b_close, Qt::Key_Escape);
    QTRY_VERIFY(Single_view(ViewKind::Sync) == nullptr);
    EXPECT_EQ(param(QStringLiteral("sync_foreign_database")), foreign);
    EXPECT_FALSE(param(QStringLiteral("f_sync_top")).isEmpty());
}

// Tab goes from "Synchronize" through every control as they stand on the
// screen, left to right along each row and the rows from the top down (an
// include box before the option beside it, the option before the box of the
// next row), and comes back; Shift+Tab goes back the same way.
TEST_F(SyncWindow, TabReachesEveryControlInTheOrderOfTheScreen) {
    const QString foreign = makeForeign({});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "one"}}, foreign);
    GLB_coll_visible[2] = false;  // a box that cannot be ticked is passed over
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->window()->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), w->b_execute);
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    };
    QList<QWidget*> forward{w->b_execute};
    for (int i = 0; i < 200 && press(Qt::Key_Tab) != w->b_execute; ++i) forward << QApplication::focusWidget();
    ASSERT_EQ(QApplication::focusWidget(), w->b_execute);
    QList<QWidget*> backward{w->b_execute};
    for (int i = 0; i < 200 && press(Qt::Key_Backtab, Qt::ShiftModifier) != w->b_execute; ++i)
        backward.insert(1, QApplication::focusWidget());
    EXPECT_EQ(backward, forward);
    // From the top-left control round to "Synchronize": the screen's order.
    QList<QWidget*> round = forward.mid(forward.indexOf(w->b_close) + 1) + forward.mid(0, forward.indexOf(w->b_close) + 1);
    const auto readsBefore = [](const QRect& a, const QRect& b) {
        const bool same_row = a.top() <= b.bottom() && b.top() <= a.bottom();
        return same_row ? a.left() < b.left() || (a.left() == b.left() && a.top() < b.top()) : a.top() < b.top();
    };
    for (qsizetype i = 1; i < round.size(); ++i)
        EXPECT_TRUE(readsBefore(round[i - 1]->geometry(), round[i]->geometry()))
            << round[i - 1]->objectName().toStdString() << " before " << round[i]->objectName().toStdString();
    // Every box and button shown and usable is reached.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(c) || !c->isVisibleTo(w) || !c->isEnabled()) continue;
        EXPECT_TRUE(forward.contains(c)) << c->objectName().toStdString();
        EXPECT_TRUE(w->isAncestorOf(c));
    }
    EXPECT_FALSE(forward.contains(w->check_included[2]));
}

TEST_F(SyncWindow, BoxesAreStoredWhenClickedAndAHiddenCollectionCannotBeTicked) {
    const QString foreign = makeForeign({});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "one"}}, foreign);
    GLB_coll_visible[2] = false;
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->Form_Activate();
    EXPECT_EQ(param(QStringLiteral("coll01_sync")), QStringLiteral("1"));
    QTest::mouseClick(w->check_included[1], Qt::LeftButton);
    EXPECT_EQ(param(QStringLiteral("coll01_sync")), QStringLiteral("0"));
    w->Form_Activate();  // another window and back
    EXPECT_FALSE(w->check_included[1]->isChecked());
    EXPECT_FALSE(w->check_included[2]->isHidden());
    EXPECT_FALSE(w->check_included[2]->isEnabled());
    EXPECT_FALSE(w->check_included[2]->isChecked());
    QTest::mouseClick(w->c_export, Qt::LeftButton);
    EXPECT_EQ(param(QStringLiteral("sync_export")), QStringLiteral("0"));
}

TEST_F(SyncWindow, ARunAsksEachCaseAndSummarisesEachCollection) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "Same", .content = "x"},
                                         {.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "foreign"},
                                         {.collection = "Agenda", .cat = "Work", .title = "Foreign only"},
                                         {.collection = "Contacts", .cat = "Friends", .title = "Ann", .content = "a"}});
    openLocal({{.collection = "Agenda", .cat = "work", .title = "same", .content = "X "},
               {.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "local"},
               {.collection = "Agenda", .cat = "Work", .title = "Local only"},
               {.collection = "Contacts", .cat = "Friends", .title = "Ann", .content = "a"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    // The foreign rows come in the order of their numbers: Same, Changed, Foreign only.
    answer({Answer::No, Answer::No,     // "Changed" in pass A: neither way
            Answer::Yes,                // import "Foreign only"
            Answer::Yes,                // "Changed" in pass B: foreign to local
            Answer::Yes,                // export "Local only"
            Answer::Ok, Answer::Ok});   // summary, end
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 7) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(m[0], QStringLiteral("Item found with different values in local and foreign databases") + kCrLf + kCrLf +
                        "Collection: Agenda" + kCrLf + "Cat: Work" + kCrLf + "Item title: Changed" + kCrLf + kCrLf +
                        "Field: item_content" + kCrLf + kCrLf + "--------- Value in local database:    " + kCrLf +
                        "local" + kCrLf + kCrLf + "--------- Value in foreign database: " + kCrLf + "foreign" + kCrLf +
                        kCrLf + "Do you want to copy item FROM FOREIGN TO LOCAL?");
    EXPECT_TRUE(m[1].endsWith(kCrLf + kCrLf + QStringLiteral("Do you want to copy item FROM LOCAL TO FOREIGN?")));
    EXPECT_EQ(m[2], QStringLiteral("The following item does not exist in the local database. Do you want to import it?") +
                        kCrLf + kCrLf + "Collection: Agenda" + kCrLf + "Cat: Work" + kCrLf + "Item title: Foreign only");
    EXPECT_TRUE(m[3].endsWith(QStringLiteral("Do you want to copy from foreign to local?")));
    EXPECT_TRUE(m[4].startsWith(QStringLiteral("The following item does not exist in the foreign database. Do you want to export it?")));
    EXPECT_EQ(m[5], summary(QStringLiteral("Agenda"), 1, 1, 1, 0));
    EXPECT_EQ(m[6], kTerminated);
    const auto& p = world.dialogs->prompts;
    EXPECT_EQ(p[0].title, QStringLiteral("Synchronizing local and foreign databases"));
    EXPECT_EQ(p[0].buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(p[0].defaultButton, 1);
    EXPECT_EQ(p[2].title, QStringLiteral("Importing from foreign database"));
    EXPECT_EQ(p[4].title, QStringLiteral("Exporting to foreign database"));
    EXPECT_TRUE(p[5].title.isEmpty());

    const QStringList both = {"Agenda/Changed=foreign", "Agenda/Foreign only=", "Agenda/Local only=", "Agenda/same=X ",
                              "Contacts/Ann=a"};
    EXPECT_EQ(localItems(), both);
    EXPECT_EQ(foreignItems(), (QStringList{"Agenda/Changed=foreign", "Agenda/Foreign only=", "Agenda/Local only=",
                                           "Agenda/Same=x", "Contacts/Ann=a"}));
    EXPECT_TRUE(w->isEnabled());
}

// The bytes this process has written so far (all files).
qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The progress window stays above every window: while a question or a
// summary waits, it is out of the way, or it would cover the very values the
// user is asked about; it is back, with its text, when the run goes on to
// the next collection.
TEST_F(SyncWindow, TheProgressWindowCoversNoQuestionNorSummary) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "foreign"},
                                         {.collection = "Agenda", .cat = "Work", .title = "Foreign only"},
                                         {.collection = "Contacts", .cat = "Friends", .title = "Ann", .content = "a"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "local"},
               {.collection = "Agenda", .cat = "Work", .title = "Local only"},
               {.collection = "Contacts", .cat = "Friends", .title = "Ann", .content = "b"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    const auto progressShown = [] {
        f_please_wait* p = Please_wait_window();
        return p && p->isVisible();
    };
    QStringList covered;
    int boxes = 0;
    QString next;  // the progress window once the run went on after the first summary
    Watched watched(nullptr, [&](const platform::MessageBox& box) {
        ++boxes;
        if (progressShown()) covered << box.text.left(60);
        if (box.text.startsWith(QStringLiteral("Synchronization of collection")) && next.isEmpty())
            QTimer::singleShot(0, [&] {
                if (progressShown()) next = Please_wait_window()->Label1->text();
            });
    });
    synchronize(w);
    EXPECT_GE(boxes, 6);  // questions of both collections, their summaries, the end
    EXPECT_TRUE(covered.isEmpty()) << covered.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(next, QStringLiteral("Checking collection \"Contacts\""));
    EXPECT_EQ(Please_wait_window(), nullptr);
}

// Yes to "copy item FROM FOREIGN TO LOCAL?" for each of many pairs that
// differ in their content only: each answer writes the few pages of that
// field, not every index of the item again (which took several times as
// long at each answer on a disk that flushes slowly), and the rows that
// differ in more fields, in letter case alone, or Null against an empty
// text, take every field of the foreign row.
TEST_F(SyncWindow, EachYesWritesWhatDiffersAndTheRowIsTheForeignOneAfterwards) {
    constexpr int kPairs = 150;
    std::vector<ItemRow> local_rows, foreign_rows;
    for (int i = 0; i < kPairs; ++i) {
        ItemRow r{.collection = "Agenda", .cat = QStringLiteral("Cat %1").arg(i % 15), .title = QStringLiteral("item %1").arg(i),
                  .content = QStringLiteral("local %1").arg(i), .mark = "M", .itemId = "7", .seq = "003",
                  .dateExpiry = QDateTime(QDate(2031, 5, 6), QTime(9, 30)), .dateRef = QDateTime(QDate(1999, 1, 2), QTime(0, 0))};
        local_rows.push_back(r);
        r.content = QStringLiteral("foreign %1").arg(i);
        foreign_rows.push_back(r);
    }
    local_rows[0].itemId.clear();  // Null
    local_rows.push_back({.collection = "Agenda", .cat = "home", .title = "MIXED", .content = "old", .mark = "a",
                          .seq = "001", .dateExpiry = QDateTime(QDate(1990, 1, 1), QTime(8, 0)),
                          .dateNotified = QDateTime(QDate(1990, 1, 1), QTime(8, 0))});
    foreign_rows.push_back({.collection = "Agenda", .cat = "Home", .title = "Mixed", .content = "new", .mark = "b",
                            .itemId = "x", .seq = "002", .dateRemind = QDateTime(QDate(2040, 2, 3), QTime(7, 0)),
                            .dateRef = QDateTime(QDate(2040, 2, 3), QTime(0, 0))});
    const QString foreign = makeForeign(foreign_rows);
    {
        // An empty text against Null.
        auto f = platform::Database::open(foreign);
        f->execute(QStringLiteral("update repos set item_id = '' where item_title = 'item 0'"));
    }
    openLocal(local_rows, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->c_import->setChecked(false);
    w->c_export->setChecked(false);
    w->c_overwrite_foreign->setChecked(false);
    int questions = 0;
    Watched watched(nullptr, [&](const platform::MessageBox& box) {
        if (box.buttons == platform::Buttons::YesNoCancel) ++questions;
    });
    const qint64 before = bytesWritten();
    synchronize(w);
    const qint64 written = bytesWritten() - before;
    ASSERT_EQ(questions, kPairs + 1);
    // The content's table and index pages, in the journal and in the file
    // (about 8 pages; every index written again made it about 20).
    EXPECT_LT(written / questions, 12 * 4096) << written / questions << " bytes written at each answer";

    const auto fields = [](platform::Database& db, const QString& title) {
        auto rs = db.openRecordset(QStringLiteral("select * from repos where item_title = ?"), {title});
        QStringList out;
        for (const char* f : {"collection", "cat", "item_title", "item_content", "mark", "item_id", "seq", "date_expiry",
                              "date_remind", "date_ref"}) {
            const QVariant v = rs->value(QLatin1String(f));
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    };
    auto f = platform::Database::open(foreign);
    for (const QString& title : {QStringLiteral("item 0"), QStringLiteral("item 149"), QStringLiteral("Mixed")}) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(fields(*GLB_db, title), fields(*f, title));
    }
    // A row copied over keeps its number and its notified date.
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select item_nr || ' ' || date_notified from repos where item_title = 'Mixed'"))
                  .toString(),
              QStringLiteral("%1 1990-01-01 08:00:00").arg(kPairs + 1));
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
}

TEST_F(SyncWindow, ARowCopiedOverEarlierInThePassIsComparedAsItNowStands) {
    // Two foreign rows share a key; the local twin differs from both until
    // the first is copied over it. The second is then compared with the
    // local row as it now stands: that row is the first one's twin, so the
    // second is missing in the local database.
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "Plan", .content = "a"},
                                         {.collection = "Agenda", .cat = "Work", .title = "PLAN", .content = "b"}});
    openLocal({{.collection = "Agenda", .cat = "work", .title = "plan", .content = "c"}}, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    answer({Answer::Yes,  // "a" over the local row
            Answer::No,   // "b" is not imported
            Answer::Ok, Answer::Ok});
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 4) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("Value in local database:    \r\nc\r\n"))) << m[0].toStdString();
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("The following item does not exist in the local database."))) << m[1].toStdString();
    EXPECT_TRUE(m[1].endsWith(QStringLiteral("Item title: PLAN"))) << m[1].toStdString();
    EXPECT_EQ(m[2], summary(QStringLiteral("Agenda"), 0, 0, 1, 0));
    EXPECT_EQ(localItems(), (QStringList{"Agenda/Plan=a"}));
}

// Two items of one title in one category (two meetings, two calls) that
// one side lacks: each is offered for import or export, one after the other.
// The second is no change of the first one's new copy, and a second run
// finds nothing left to do.
TEST_F(SyncWindow, ItemsOfOneTitleThatTheOtherSideLacksAreOfferedEachInTurn) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "monday"},
                                         {.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "friday"}});
    openLocal({{.collection = "Agenda", .cat = "Home", .title = "Call", .content = "mum"},
               {.collection = "Agenda", .cat = "Home", .title = "call", .content = "dad"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    QStringList questions, others;
    Watched watched(nullptr, [&](const platform::MessageBox& box) {
        (box.buttons == platform::Buttons::YesNoCancel ? questions : others) << box.text;
    });
    synchronize(w);
    ASSERT_EQ(questions.size(), 4) << questions.join(QStringLiteral("\n----\n")).toStdString();
    const QString import = QStringLiteral("The following item does not exist in the local database. Do you want to import it?");
    const QString export_ = QStringLiteral("The following item does not exist in the foreign database. Do you want to export it?");
    EXPECT_TRUE(questions[0].startsWith(import));
    EXPECT_TRUE(questions[1].startsWith(import)) << questions[1].toStdString();
    EXPECT_TRUE(questions[2].startsWith(export_));
    EXPECT_TRUE(questions[3].startsWith(export_)) << questions[3].toStdString();
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0], summary(QStringLiteral("Agenda"), 2, 2, 0, 0));
    const QStringList both = {"Agenda/Call=mum", "Agenda/Meeting=friday", "Agenda/Meeting=monday", "Agenda/call=dad"};
    QStringList local = localItems(), foreign_items = foreignItems();
    local.sort(Qt::CaseSensitive);
    foreign_items.sort(Qt::CaseSensitive);
    EXPECT_EQ(local, both);
    EXPECT_EQ(foreign_items, both);

    questions.clear();
    others.clear();
    synchronize(w);
    EXPECT_TRUE(questions.isEmpty()) << questions.value(0).toStdString();
    EXPECT_EQ(others, QStringList{kTerminated});
}


// Two items of one title on one side, one of them already on the other: the
// other one is missing there and is offered for export (or import), not as
// a change of its namesake's twin, which would lose one of the two and come
// back at every run. Whichever side holds the pair, a second run asks nothing.
// Also with the import and export options alone.
class SyncPairOnOneSide : public SyncWindow, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SyncPairOnOneSide, TheSecondOfTwoItemsOfOneTitleIsOfferedAsMissingAndASecondRunAsksNothing) {
    const auto [pair_is_local, overwrite] = GetParam();
    const std::vector<ItemRow> pair = {{.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "monday"},
                                       {.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "friday"}};
    const std::vector<ItemRow> one = {{.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "monday"}};
    const QString foreign = makeForeign(pair_is_local ? one : pair);
    openLocal(pair_is_local ? pair : one, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->c_overwrite_local->setChecked(overwrite);
    w->c_overwrite_foreign->setChecked(overwrite);
    QStringList questions, others;
    Watched watched(nullptr, [&](const platform::MessageBox& box) {
        (box.buttons == platform::Buttons::YesNoCancel ? questions : others) << box.text;
    });
    synchronize(w);
    ASSERT_EQ(questions.size(), 1) << questions.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(questions[0].startsWith(
        pair_is_local ? QStringLiteral("The following item does not exist in the foreign database. Do you want to export it?")
                      : QStringLiteral("The following item does not exist in the local database. Do you want to import it?")))
        << questions[0].toStdString();
    const QStringList both = {"Agenda/Meeting=friday", "Agenda/Meeting=monday"};
    QStringList local = localItems(), foreign_items = foreignItems();
    local.sort();
    foreign_items.sort();
    EXPECT_EQ(local, both);
    EXPECT_EQ(foreign_items, both);

    questions.clear();
    others.clear();
    synchronize(w);
    EXPECT_TRUE(questions.isEmpty()) << questions.value(0).toStdString();
    EXPECT_EQ(others, QStringList{kTerminated});
}
INSTANTIATE_TEST_SUITE_P(SidesAndOptions, SyncPairOnOneSide, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST_F(SyncWindow, StartChecksStopBeforeAnythingIsOpened) {
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "one"}}, world.path(QStringLiteral("gone.zuk")));
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    // A foreign database that does not exist: the message, then the chooser; no run.
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerOpenFile(QString());
    synchronize(w);
    EXPECT_EQ(world.dialogs->messages(), (QStringList{"Please select a valid foreign database"}));
    // No option ticked.
    for (QCheckBox* box : {w->c_import, w->c_export, w->c_overwrite_local, w->c_overwrite_foreign})
        QTest::mouseClick(box, Qt::LeftButton);
    world.dialogs->answerMessage(Answer::Ok);
    synchronize(w);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Please select at least one option."));
}

TEST_F(SyncWindow, AForeignFileInUseIsReportedAndTheRunEnds) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "f"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "l"}}, foreign);
    auto holder = platform::Database::open(foreign, {}, platform::OpenMode{true, false});
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    answer({Answer::Ok, Answer::Ok});
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Error 3045 - "))) << m[0].toStdString();
    EXPECT_EQ(m[1], kTerminated);
    EXPECT_EQ(localItems(), (QStringList{"Agenda/l="}));
    EXPECT_TRUE(w->isEnabled());
}

// Foreign files that are no whole item store (empty, cut short, text, the
// tables of another program, a page of the items or of an index overwritten):
// each is refused with the reason before any question, the run ends as every
// run ends, and neither file is changed by a byte.
TEST_F(SyncWindow, AForeignFileThatIsNoWholeItemStoreIsRefusedAndLeftAsItWas) {
    const auto plainFile = [&](const QString& name, const char* sql) {
        const QString path = world.path(name);
        sqlite3* c = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &c), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
        sqlite3_close(c);
        return path;
    };
    // A store of some size whose given page is overwritten.
    const auto damaged = [&](const QString& name, const std::function<qint64(const QString&)>& page_of) {
        std::vector<ItemRow> rows;
        for (int i = 0; i < 400; ++i)
            rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("foreign %1").arg(i),
                            .content = QString(300, QLatin1Char('a' + i % 26))});
        const QString path = world.makeItemStore(name, rows);
        const qint64 page = page_of(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((page - 1) * 4096);
        f.write(QByteArray(4096, '\xA5'));
        return path;
    };
    const auto rootPage = [](const char* index) {
        return [index](const QString& path) {
            return platform::Database::open(path)
                ->scalar(QStringLiteral("select rootpage from sqlite_master where name=?"), {QString::fromLatin1(index)})
                .toLongLong();
        };
    };
    const QString whole = world.makeItemStore(QStringLiteral("whole.zuk"),
                                              {{.collection = "Agenda", .cat = "Work", .title = "foreign"}});
    QFile whole_file(whole);
    ASSERT_TRUE(whole_file.open(QIODevice::ReadOnly));
    const QByteArray whole_bytes = whole_file.readAll();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(world.path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    struct Case {
        const char* name;
        QString path;
    };
    const std::vector<Case> cases = {
        {"zero bytes", write(QStringLiteral("empty.zuk"), {})},
        {"truncated", write(QStringLiteral("half.zuk"), whole_bytes.left(whole_bytes.size() / 2))},
        {"text", write(QStringLiteral("notes.zuk"), "Agenda,Work,foreign\r\n")},
        {"another program's tables", plainFile(QStringLiteral("other.zuk"), "create table notes (id integer, body text);"
                                                                            "insert into notes values (1, 'x');")},
        {"a table repos of another shape",
         plainFile(QStringLiteral("shape.zuk"), "create table repos (id integer primary key, name text);"
                                                "insert into repos values (1, 'Agenda');")},
        {"a damaged table page", damaged(QStringLiteral("table.zuk"), [](const QString& path) {
             return QFileInfo(path).size() / 4096 - 2;
         })},
        {"a damaged index", damaged(QStringLiteral("index.zuk"), rootPage("repos_item_title"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"local.zuk", "local.zuk.old", "local.zuk.old.old", "local.zuk.old.old.old"})
            QFile::remove(world.path(QString::fromLatin1(name)));
        openLocal({{.collection = "Agenda", .cat = "Work", .title = "local"}}, c.path);
        QFile foreign(c.path);
        ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
        const QByteArray before = foreign.readAll();
        foreign.close();
        const QStringList files_before = QDir(world.path(QString())).entryList(QDir::Files);
        f_sync* w = openWindow();
        ASSERT_NE(w, nullptr);
        QStringList seen;
        bool asked = false;
        {
            Watched watch(nullptr, [&](const platform::MessageBox& box) {
                seen << box.text;
                asked = asked || box.buttons != platform::Buttons::Ok;
            });
            synchronize(w);
        }
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_FALSE(asked) << seen.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seen.first().startsWith(QStringLiteral("Error "))) << seen.first().toStdString();
        EXPECT_EQ(seen.last(), kTerminated);
        EXPECT_EQ(localItems(), QStringList{QStringLiteral("Agenda/local=")});
        ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
        EXPECT_TRUE(foreign.readAll() == before);
        foreign.close();
        EXPECT_EQ(QDir(world.path(QString())).entryList(QDir::Files), files_before);
        EXPECT_TRUE(w->isEnabled());
        Unload_view(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SyncWindow, TheForeignPasswordIsAskedOnlyWhenNeeded) {
    struct Case {
        const char* name;
        QString local_password, foreign_password, typed;
        bool asked, opened;
    };
    const std::vector<Case> cases = {
        {"both plain", "", "", "", false, true},
        {"same password", "secret", "secret", "", false, true},
        {"plain foreign, protected local", "secret", "", "", false, true},
        {"other password typed right", "", "other", "other", true, true},
        {"other password typed wrong", "secret", "other", "wrong", true, false},
        {"other password left empty", "", "other", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.dialogs->prompts.clear();
        // Fresh files for each case, the local database's backups too: a
        // backup under the previous case's password would be removed and said.
        for (const char* name : {"foreign.zuk", "local.zuk", "local.zuk.old", "local.zuk.old.old", "local.zuk.old.old.old"})
            QFile::remove(world.path(QString::fromLatin1(name)));
        const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "only foreign"}},
                                            c.foreign_password);
        GLB_password.clear();
        openLocal({{.collection = "Agenda", .cat = "Work", .title = "one"}}, foreign, c.local_password);
        f_sync* w = openWindow();
        ASSERT_NE(w, nullptr);
        w->c_export->setChecked(false);
        if (c.asked) world.dialogs->answerInput(c.typed);
        if (c.opened) answer({Answer::No});  // the import question
        else world.dialogs->answerMessage(Answer::Ok);  // "Invalid password"
        world.dialogs->answerMessage(Answer::Ok);  // terminated
        synchronize(w);
        int inputs = 0;
        for (const auto& p : world.dialogs->prompts)
            if (p.kind == QLatin1String("input")) {
                ++inputs;
                EXPECT_EQ(p.text, QStringLiteral("Password of database?"));
            }
        EXPECT_EQ(inputs, c.asked ? 1 : 0);
        const QStringList m = world.dialogs->messages();
        ASSERT_FALSE(m.isEmpty());
        EXPECT_EQ(m.last(), kTerminated);
        if (!c.opened) {
            EXPECT_EQ(m.first(), QStringLiteral("Invalid password"));
        } else {
            EXPECT_TRUE(m.first().contains(QStringLiteral("only foreign")));
        }
        Unload_view(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }
}

TEST_F(SyncWindow, CancelAndAFailureKeepWhatWasAnsweredBefore) {
    const std::vector<ItemRow> foreign_rows = {{.collection = "Agenda", .cat = "Work", .title = "f1"},
                                               {.collection = "Agenda", .cat = "Work", .title = "f2"}};
    const std::vector<ItemRow> local_rows = {{.collection = "Agenda", .cat = "Work", .title = "l1"},
                                             {.collection = "Contacts", .cat = "Friends", .title = "Ann"}};
    // Cancel at the second question: the first import stays, no summary.
    {
        const QString foreign = makeForeign(foreign_rows);
        openLocal(local_rows, foreign);
        f_sync* w = openWindow();
        ASSERT_NE(w, nullptr);
        answer({Answer::Yes, Answer::Cancel, Answer::Ok});
        synchronize(w);
        EXPECT_EQ(world.dialogs->messages().size(), 3);
        EXPECT_EQ(world.dialogs->messages().last(), kTerminated);
        EXPECT_EQ(localItems(), (QStringList{"Agenda/f1=", "Agenda/l1=", "Contacts/Ann="}));
        Unload_view(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }
    // The foreign database refuses the export of the second collection: the
    // run stops and says what it had stored in each database, which stays.
    world.dialogs->prompts.clear();
    QFile::remove(world.path(QStringLiteral("foreign.zuk")));
    QFile::remove(world.path(QStringLiteral("local.zuk")));
    const QString foreign = makeForeign(foreign_rows);
    platform::Database::open(foreign)->execute(
        QStringLiteral("create trigger refuse before insert on repos when new.collection='Contacts' "
                       "begin select raise(abort, 'refused'); end"));
    openLocal(local_rows, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    // While each question waits, the answers before it are in the file for
    // every other reader, and the session's own writes (the minute's
    // due-item check) are its own.
    auto reader = platform::Database::open(local_path);
    QList<qint64> seen;
    Watched watched(world.dialogs, [&](const platform::MessageBox& box) {
        if (box.buttons != platform::Buttons::YesNoCancel) return;
        seen << reader->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
        Set_general_param(QStringLiteral("probe%1").arg(seen.size()), QStringLiteral("1"));
    });
    answer({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Ok,  // Agenda: two imports, one export, summary
            Answer::Yes,                                       // Contacts: export, refused
            Answer::Ok, Answer::Ok, Answer::Ok});              // error, what was stored, terminated
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 8);
    EXPECT_EQ(m[3], summary(QStringLiteral("Agenda"), 2, 1, 0, 0));
    EXPECT_TRUE(m[5].startsWith(QStringLiteral("Error "))) << m[5].toStdString();
    EXPECT_EQ(m[6], QStringLiteral("Stored before the error: 2 items in the local database, 1 item in the foreign database."));
    EXPECT_EQ(m[7], kTerminated);
    EXPECT_EQ(seen, (QList<qint64>{2, 3, 4, 4}));
    EXPECT_EQ(localItems(), (QStringList{"Agenda/f1=", "Agenda/f2=", "Agenda/l1=", "Contacts/Ann="}));
    EXPECT_EQ(foreignItems(), (QStringList{"Agenda/f1=", "Agenda/f2=", "Agenda/l1="}));
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(param(QStringLiteral("probe%1").arg(q)), QStringLiteral("1")) << q;
}

// The program answers while a question waits: a command of the general menu
// (the password change) may close the session and open it again. The run
// then stops with a clear message: it writes nothing more, and what was
// answered before stays in both files.
TEST_F(SyncWindow, ASessionClosedUnderTheRunStopsItCleanly) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "f1"},
                                         {.collection = "Agenda", .cat = "Work", .title = "f2"},
                                         {.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "foreign"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "Changed", .content = "local"},
               {.collection = "Agenda", .cat = "Work", .title = "l1"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    int questions = 0;
    Watched watched(world.dialogs, [&](const platform::MessageBox& box) {
        if (box.buttons != platform::Buttons::YesNoCancel || ++questions != 2) return;
        // What the password change does to the session while the question waits.
        Close_session();
        world.openSession(local_path);
    });
    answer({Answer::Yes,                         // import f1
            Answer::Yes,                         // import f2: the session is closed meanwhile
            Answer::Ok, Answer::Ok});            // the stop, terminated
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 4) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(m[2], QStringLiteral("The local database was closed during the synchronization (by a change of its "
                                   "password or of the database), so the synchronization has stopped.") +
                        kCrLf + kCrLf +
                        QStringLiteral("Stored before the stop: 1 item in the local database, 0 items in the foreign "
                                       "database."));
    EXPECT_EQ(m[3], kTerminated);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(localItems(), (QStringList{"Agenda/Changed=local", "Agenda/f1=", "Agenda/l1="}));
    EXPECT_EQ(foreignItems(), (QStringList{"Agenda/Changed=foreign", "Agenda/f1=", "Agenda/f2="}));
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The foreign file is free again: a new run opens it and goes on.
    answer({Answer::Yes, Answer::No, Answer::No, Answer::No, Answer::No, Answer::No, Answer::Ok, Answer::Ok});
    synchronize(w);
    EXPECT_EQ(localItems(), (QStringList{"Agenda/Changed=local", "Agenda/f1=", "Agenda/f2=", "Agenda/l1="}));
    EXPECT_EQ(world.dialogs->messages().last(), kTerminated);
}

TEST_F(SyncWindow, QuitOrReopenDuringARunSayItRunsAndKeepTheOneWindow) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "f1"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "l1"}}, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString running = QStringLiteral("A synchronization is running. Wait for its end, then try again.");
    bool asked = false;
    QList<View*> reopened;
    Watched watched(world.dialogs, [&](const platform::MessageBox& box) {
        if (box.buttons != platform::Buttons::YesNoCancel || asked) return;
        asked = true;
        // While the first question waits, the user picks the general menu.
        Run_menu_entry(QStringLiteral("m_quit"));
        Run_menu_entry(QStringLiteral("m_synchronize2"));
        reopened << Single_view(ViewKind::Sync);
        QCoreApplication::processEvents();
        Run_menu_entry(QStringLiteral("m_quit"));
    });
    answer({Answer::Ok, Answer::Ok,              // each quit: the run goes on
            Answer::No, Answer::No,              // import f1, export l1
            Answer::Ok});                        // terminated
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_GE(m.size(), 3) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(m.mid(0, 2), (QStringList{running, running}));
    EXPECT_EQ(m.last(), kTerminated);
    EXPECT_EQ(startup_hooks::ended_count, 0);
    EXPECT_EQ(reopened, (QList<View*>{w}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(Main_window(), nullptr);
    EXPECT_EQ(GLB_db_path, local_path);
    // After the run the window closes as usual, and the end goes on.
    Run_menu_entry(QStringLiteral("m_quit"));
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(SyncWindow, AWindowThatStayedOpenDuringItsRunIsStillTheOneWindowAfterIt) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "f1"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "l1"}}, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    bool asked = false;
    Watched watched(world.dialogs, [&](const platform::MessageBox& box) {
        if (box.buttons != platform::Buttons::YesNoCancel || asked) return;
        asked = true;
        // While the first question waits: "Close all tag maps and tables".
        Run_menu_entry(QStringLiteral("m_close_all_tagmaps_and_tables"));
    });
    answer({Answer::Ok, Answer::No, Answer::No, Answer::Ok});  // it runs; import f1, export l1; terminated
    synchronize(w);
    ASSERT_TRUE(asked);
    // The window that refused to close is the synchronisation window still.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Single_view(ViewKind::Sync), w);
    // Chosen again from the menu it comes forward: no second window.
    Run_menu_entry(QStringLiteral("m_synchronize2"));
    EXPECT_EQ(Single_view(ViewKind::Sync), w);
    int windows = 0;
    for (QMdiSubWindow* sub : Main_window()->client->subWindowList())
        if (qobject_cast<f_sync*>(sub->widget())) ++windows;
    EXPECT_EQ(windows, 1);
    // "Close all" now closes it, and its choices are stored.
    Run_menu_entry(QStringLiteral("m_close_all_tagmaps_and_tables"));
    EXPECT_EQ(Single_view(ViewKind::Sync), nullptr);
    EXPECT_FALSE(param(QStringLiteral("f_sync_top")).isEmpty());
}

TEST_F(SyncWindow, ALocalFileThatCannotBeWrittenStopsTheRunAndTheMessageCountsTheForeignExports) {
    // Three local items to export in Agenda, one foreign item to import in Contacts.
    const QString foreign = makeForeign({{.collection = "Contacts", .cat = "Friends", .title = "Bob"}});
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "a"},
               {.collection = "Agenda", .cat = "Work", .title = "b"},
               {.collection = "Agenda", .cat = "Work", .title = "c"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Another program reads the local file in a transaction the whole time.
    auto other = platform::Database::open(local_path);
    other->beginReadTrans();
    other->scalar(QStringLiteral("select count(*) from repos"));
    answer({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Ok,  // Agenda: three exports, summary
            Answer::Yes,                                       // Contacts: import, the local file is locked
            Answer::Ok, Answer::Ok, Answer::Ok});              // error, what was stored, terminated
    synchronize(w);
    other->rollbackTrans();
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 8) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(m[3], summary(QStringLiteral("Agenda"), 0, 3, 0, 0));
    EXPECT_TRUE(m[5].startsWith(QStringLiteral("Error "))) << m[5].toStdString();
    EXPECT_EQ(m[6], QStringLiteral("Stored before the error: 0 items in the local database, 3 items in the foreign database."));
    EXPECT_EQ(m[7], kTerminated);
    EXPECT_EQ(localItems(), (QStringList{"Agenda/a=", "Agenda/b=", "Agenda/c="}));
    EXPECT_EQ(foreignItems(), (QStringList{"Agenda/a=", "Agenda/b=", "Agenda/c=", "Contacts/Bob="}));
}

TEST_F(SyncWindow, AFullDiskStopsTheRunAndTheMessageCountsWhatTheForeignFileHolds) {
    std::vector<ItemRow> local_rows;
    const QString content(20000, QLatin1Char('x'));
    for (int i = 0; i < 40; ++i)
        local_rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i), .content = content});
    const QString foreign = makeForeign({});
    openLocal(local_rows, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->c_import->setChecked(false);
    // Every export is answered Yes, every message OK, however many come.
    QStringList messages;
    Watched watched(nullptr, [&](const platform::MessageBox& box) { messages << box.text; });
    {
        const testsupport::FileSizeLimit limit(QFileInfo(foreign).size() + 200000);
        synchronize(w);
    }
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages.last(), kTerminated);
    auto f = platform::Database::open(foreign);
    EXPECT_EQ(f->integrityCheck(), QStringLiteral("ok"));
    const qint64 exported = f->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
    EXPECT_GT(exported, 0);
    EXPECT_LT(exported, 40);
    EXPECT_EQ(messages[messages.size() - 2],
              QStringLiteral("Stored before the error: 0 items in the local database, %1 items in the foreign database.")
                  .arg(exported));
    EXPECT_EQ(localItems().size(), 40);
}

// ---- A foreign database that cannot be written ---------------------------------
// The system lets root write anywhere: run as root, the run happens in a
// child under the user "nobody", which owns neither the foreign file nor its
// folder.

// A run against ZEDOZADA_SYNC_FOREIGN from a local store of the child's own,
// every question answered Yes and every message OK; prints each message, one
// a line (line breaks as "|").
TEST_F(SyncWindow, UnwritableForeignChild) {
    const QString foreign = qEnvironmentVariable("ZEDOZADA_SYNC_FOREIGN");
    if (foreign.isEmpty()) GTEST_SKIP() << "run by SyncWindow.AForeignFileOrFolderThatCannotBeWrittenIsRefusedBeforeAnyQuestion";
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "local only"}}, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    QByteArray out;
    {
        Watched watched(nullptr, [&](const platform::MessageBox& box) {
            out += QString(box.text).replace(kCrLf, QStringLiteral("|")).toUtf8() + '\n';
        });
        synchronize(w);
    }
    out += "items " + QByteArray::number(localItems().size()) + '\n';
    const ssize_t n = ::write(1, out.constData(), static_cast<size_t>(out.size()));
    (void)n;
    std::_Exit(0);
}

TEST_F(SyncWindow, AForeignFileOrFolderThatCannotBeWrittenIsRefusedBeforeAnyQuestion) {
    struct Case {
        const char* folder;
        bool folder_read_only;
        const char* says;
    };
    // The way to the folders is open to every user.
    QFile::setPermissions(world.path(QString()), QFile::permissions(world.path(QString())) | QFile::ReadOther |
                                                    QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions open_folder = read | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (const Case& c : {Case{"stick 'ro' [1]", true, "its folder cannot be written (Permission denied)"},
                          Case{"copy 50% of cd", false, "the file cannot be written (Permission denied)"}}) {
        SCOPED_TRACE(c.folder);
        const QString folder = world.path(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString foreign = folder + QStringLiteral("/foreign.zuk");
        world.makeItemStore(QStringLiteral("%1/foreign.zuk").arg(QString::fromLatin1(c.folder)),
                            {{.collection = "Agenda", .cat = "Work", .title = "foreign only"}});
        ASSERT_TRUE(QFile::setPermissions(folder, open_folder | (c.folder_read_only ? QFile::Permissions() : QFile::WriteOwner)));
        ASSERT_TRUE(QFile::setPermissions(
            foreign, read | (c.folder_read_only ? QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther : QFile::Permissions())));
        QFile before_file(foreign);
        ASSERT_TRUE(before_file.open(QIODevice::ReadOnly));
        const QByteArray before = before_file.readAll();
        before_file.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_SYNC_FOREIGN"), foreign);
        testsupport::Child_as_nobody as_nobody(child, env, world, {foreign});
        if (!as_nobody.unreachable.isEmpty()) GTEST_SKIP() << as_nobody.unreachable.toStdString();
        child.start(as_nobody.program, {QStringLiteral("--gtest_filter=SyncWindow.UnwritableForeignChild")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(60000));
        QFile::setPermissions(folder, open_folder | QFile::WriteOwner);
        QFile::setPermissions(foreign, read | QFile::WriteOwner);
        QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString& l) { return l.startsWith(QLatin1Char('[')) || l.startsWith(QLatin1String("Note:")); });
        // The reason at once, before any question, and the end of the run.
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Error 3051 - Database '%1' cannot be written: %2.").arg(foreign, QString::fromLatin1(c.says)),
                                      kTerminated, QStringLiteral("items 1")}))
            << QString::fromUtf8(child.readAllStandardError()).toStdString();
        QFile after_file(foreign);
        ASSERT_TRUE(after_file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after_file.readAll() == before);
    }
}

}  // namespace

// Two copies of a user's items that drifted apart for months: contents
// changed on either side, items added on either side, reference dates moved
// by a century, categories written in another case, the same title in two
// collections. Every question answered Yes: the counts of the summaries are
// those of the questions, both files end up with the same items, and a
// second run right after finds nothing left to do.
TEST_F(SyncWindow, DriftedCopiesMeetAndASecondRunFindsNothingLeftToDo) {
    // American regional settings: a short date with a two-digit year.
    const QLocale locale_before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    struct Restore {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{locale_before};
    std::vector<ItemRow> common, local_rows, foreign_rows;
    const QString long_text = QStringLiteral("A long note\r\n").repeated(300);
    for (int i = 0; i < 6000; ++i) {
        const char* collection = i % 3 == 0 ? "Contacts" : "Agenda";
        ItemRow r{.collection = collection, .cat = QStringLiteral("Cat %1").arg(i % 40),
                  .title = QStringLiteral("Item %1").arg(i / 2), .content = long_text + QString::number(i)};
        if (i % 7 == 0) r.dateRef = QDateTime(QDate(1900 + i % 250, 1 + i % 12, 1 + i % 28), QTime(i % 24, 0));
        common.push_back(r);
    }
    local_rows = common;
    foreign_rows = common;
    int changed = 0, moved = 0;
    for (size_t i = 0; i < common.size(); i += 29) {
        foreign_rows[i].content += QStringLiteral(" (changed)");
        ++changed;
    }
    for (size_t i = 7; i < common.size(); i += 91) {
        if (!foreign_rows[i].dateRef.isValid() || i % 29 == 0) continue;
        foreign_rows[i].dateRef = foreign_rows[i].dateRef.toDateTime().addYears(100);
        ++moved;
    }
    for (size_t i = 3; i < common.size(); i += 31) foreign_rows[i].cat = foreign_rows[i].cat.toUpper();
    for (int i = 0; i < 150; ++i) {
        local_rows.push_back({.collection = "Agenda", .cat = "New", .title = QStringLiteral("Local %1").arg(i)});
        foreign_rows.push_back({.collection = "Contacts", .cat = "New", .title = QStringLiteral("Foreign %1").arg(i),
                                .dateRef = QDateTime(QDate(2090, 1, 1), QTime(0, 0))});
    }
    ASSERT_GT(moved, 10);
    const QString foreign = makeForeign(foreign_rows);
    openLocal(local_rows, foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    QStringList questions, others;
    Watched watched(nullptr, [&](const platform::MessageBox& box) {
        (box.buttons == platform::Buttons::YesNoCancel ? questions : others) << box.text;
    });
    testsupport::Cpu_timer timer;
    timer.start();
    synchronize(w);
    const qint64 first_ms = timer.elapsed();
    // Each pair that differs is asked about once (Yes copies foreign over
    // local in the first pass); each item on one side only once.
    EXPECT_EQ(questions.size(), changed + moved + 300);
    EXPECT_EQ(questions.filter(QStringLiteral("Do you want to copy item FROM FOREIGN TO LOCAL?")).size(), changed + moved);
    EXPECT_EQ(QSet<QString>(questions.begin(), questions.end()).size(), questions.size()) << "a question was asked twice";
    int asked_agenda = 0, asked_contacts = 0;
    for (const QString& q : questions) {
        if (q.contains(QStringLiteral("Collection: Agenda\r\n"))) ++asked_agenda;
        if (q.contains(QStringLiteral("Collection: Contacts\r\n"))) ++asked_contacts;
    }
    ASSERT_EQ(others.size(), 3) << others.join(QStringLiteral("\n----\n")).toStdString();
    const auto count_of = [](const QString& summary, const char* line) {
        const qsizetype at = summary.indexOf(QLatin1String(line));
        return at < 0 ? -1 : summary.mid(at + qsizetype(strlen(line))).section(QStringLiteral("\r\n"), 0, 0).toInt();
    };
    for (const QString& s : others.mid(0, 2)) {
        const int total = count_of(s, "Items imported from foreign database: ") + count_of(s, "Items exported to foreign database: ") +
                          count_of(s, "Items overwritten on local database: ") + count_of(s, "Items overwriten on foreign database: ");
        if (s.contains(QStringLiteral("\"Agenda\""))) EXPECT_EQ(total, asked_agenda) << s.toStdString();
        else EXPECT_EQ(total, asked_contacts) << s.toStdString();
    }
    EXPECT_EQ(others[2], kTerminated);
    const QStringList local_after = localItems();
    EXPECT_EQ(local_after.size(), qsizetype(common.size() + 300));
    // The same items on both sides (titles, collections and contents).
    EXPECT_EQ(local_after, foreignItems());
    const auto dates = [](platform::Database& db) {
        QStringList out;
        auto rs = db.openRecordset(QStringLiteral("select item_title, collection, date_ref from repos order by collection, item_title, date_ref"));
        for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title")) + rs->text(QStringLiteral("date_ref"));
        return out;
    };
    EXPECT_EQ(dates(*GLB_db), dates(*platform::Database::open(foreign_path)));

    // Right after: nothing left to do.
    questions.clear();
    others.clear();
    timer.restart();
    synchronize(w);
    EXPECT_TRUE(questions.isEmpty()) << questions.value(0).toStdString();
    EXPECT_EQ(others, QStringList{kTerminated});
    // The work of the whole first run, and of the second run.
    EXPECT_LT(first_ms, 60000);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A store written before items had a reference date holds no date_ref field:
// its items are synchronised like any other's, and the foreign file takes the
// field as every file the program opens does.
TEST_F(SyncWindow, AForeignStoreOfTheOlderShapeWithoutReferenceDatesIsSynchronised) {
    const QString foreign = makeForeign({{.collection = "Agenda", .cat = "Work", .title = "old foreign", .content = "f"},
                                         {.collection = "Agenda", .cat = "Work", .title = "both", .content = "old"}});
    {
        auto db = platform::Database::open(foreign);
        db->execute(QStringLiteral("create table old_repos as select item_nr, collection, cat, mark, item_id, seq, "
                                   "item_title, item_content, date_expiry, date_remind, date_notified from repos"));
        db->execute(QStringLiteral("drop table repos"));
        db->execute(QStringLiteral("alter table old_repos rename to repos"));
    }
    ASSERT_FALSE(platform::Database::open(foreign)->fieldNames(QStringLiteral("repos")).contains(QStringLiteral("date_ref")));
    openLocal({{.collection = "Agenda", .cat = "Work", .title = "local only", .content = "l"},
               {.collection = "Agenda", .cat = "Work", .title = "both", .content = "new"}},
              foreign);
    f_sync* w = openWindow();
    ASSERT_NE(w, nullptr);
    answer({Answer::Yes,               // import "old foreign"
            Answer::No, Answer::Yes,   // "both" in pass A: local to foreign
            Answer::Yes,               // export "local only"
            Answer::Ok, Answer::Ok});  // summary, end
    synchronize(w);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 6) << m.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("old foreign"))) << m[0].toStdString();
    EXPECT_EQ(m[4], summary(QStringLiteral("Agenda"), 1, 1, 0, 1));
    EXPECT_EQ(m[5], kTerminated);
    const QStringList both = {"Agenda/both=new", "Agenda/local only=l", "Agenda/old foreign=f"};
    EXPECT_EQ(localItems(), both);
    EXPECT_EQ(foreignItems(), both);
}
