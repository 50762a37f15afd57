// Storms and random item windows over what users and other programs leave in
// a database: titles and contents that look like markup, contents of
// megabytes, and stored window places that no window can take. Each shows
// the text as typed, stays quick and small, and opens where it can be seen.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QTextDocument>

#include "frame/refresh.h"
#include "frame/screen_size.h"
#include "platform/services.h"
#include "startup/preferences.h"
#include "store/preference_values.h"
#include "storm/random_item_window.h"
#include "tests/storm/storm_world.h"
#include "tests/support/cpu_timer.h"

namespace {

using storm_test::StormTest;
using testsupport::ItemRow;

const QString kWorkSql = QStringLiteral("Select * from repos where collection='Agenda' and cat='Work'");

// The text a tool tip shows: the toolkit reads it as markup when it looks
// like some (blanks at its ends aside).
QString Shown_tool_tip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// A label shows its text as typed: at least as wide as that text set in its
// font, and one line high.
void Expect_shown_as_typed(const QLabel* label, const QString& text) {
    const QFontMetrics fm(label->font());
    EXPECT_GE(label->width(), fm.horizontalAdvance(text) - 2) << text.toStdString();
    EXPECT_LT(label->height(), 2 * fm.height()) << text.toStdString();
}

class HostileItemsTest : public StormTest {
protected:
    void SetUp() override { random_views_module::set_pause([](double, std::function<void()> then) { then(); }); }
    void TearDown() override {
        Unload_all_random_items();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StormTest::TearDown();
    }
    f_random_item* Open_items(const QString& sql) {
        world.dialogs->answerInput(QStringLiteral("1"));
        GLB_sql = sql;
        GLB_colcat.clear();
        GLB_random_item_new_slot = 0;
        Open_random_items();
        const int s = GLB_random_item_new_slot;
        if (s < 1 || !GLB_random_item_in_use[s]) return nullptr;
        return dynamic_cast<f_random_item*>(GLB_random_item_forms[s]);
    }
};

TEST_F(HostileItemsTest, TitlesAndContentsThatLookLikeMarkupShowAsTyped) {
    const QString picture = Make_picture(world.path("pics"), QStringLiteral("big.bmp"), 600, 500);
    const QString texts[] = {
        QStringLiteral("<b>bold</b> and <i>more</i>"),
        QStringLiteral("<img src='%1'> look").arg(picture),
        QStringLiteral("<h1>Huge</h1>"),
        QStringLiteral("<a href='http://example.com'>link</a> &amp; <br> done"),
        QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        Open_store({{.collection = "Agenda", .cat = "Work", .title = text, .content = text + QStringLiteral(" content")}});
        f_storm* storm = Open(kWorkSql, "Work", 1);
        ASSERT_TRUE(storm);
        ASSERT_EQ(storm->Tag_count(), 1);
        storm->m_focus_mode->trigger();  // off: the tag at its usual size
        Expect_shown_as_typed(storm->lab(1), QLatin1Char(' ') + text + QLatin1Char(' '));
        EXPECT_EQ(Shown_tool_tip(storm->lab(1)->toolTip()), text + QStringLiteral(" content"));
        storm->m_show_content->trigger();  // the contents as captions, the titles as tool tips
        const QString caption = storm->lab(1)->Caption();
        EXPECT_TRUE((text + QStringLiteral(" content")).startsWith(caption.trimmed().remove(QLatin1String("..."))))
            << caption.toStdString();
        Expect_shown_as_typed(storm->lab(1), caption);
        EXPECT_EQ(Shown_tool_tip(storm->lab(1)->toolTip()).trimmed(), text);

        f_random_item* item = Open_items(kWorkSql);
        ASSERT_TRUE(item);
        Expect_shown_as_typed(item->lab_item, QLatin1Char(' ') + text + QLatin1Char(' '));
        EXPECT_EQ(Shown_tool_tip(item->lab_item->toolTip()), text + QStringLiteral(" content"));
        Unload_all_random_items();
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
    }
}

// Contents with an emoji (two text units) just where a tag's tool tip (120)
// and its content caption (60) end: the tag shows whole characters, the
// emoji left out, never half of it.
TEST_F(HostileItemsTest, ContentsCutForATagKeepWholeCharacters) {
    const QString emoji = QStringLiteral("\U0001F600");
    const QString tip_cut = QString(119, QLatin1Char('t')) + emoji + QStringLiteral(" more");
    const QString caption_cut = QString(59, QLatin1Char('c')) + emoji + QStringLiteral(" more");
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "tip", .content = tip_cut},
                {.collection = "Agenda", .cat = "Work", .title = "caption", .content = caption_cut}});
    f_storm* storm = Open(kWorkSql + QStringLiteral(" order by item_title desc"), "Work", 1);
    ASSERT_TRUE(storm);
    ASSERT_EQ(storm->Tag_count(), 2);
    const auto halves = [](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) return true;
            if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
        }
        return false;
    };
    EXPECT_EQ(storm->lab(1)->Tip(), QString(119, QLatin1Char('t')) + QStringLiteral("..."));
    storm->m_show_content->trigger();
    EXPECT_EQ(storm->lab(2)->Caption(), QLatin1Char(' ') + QString(59, QLatin1Char('c')) + QStringLiteral("... "));
    for (int k = 1; k <= 2; ++k) {
        EXPECT_FALSE(halves(storm->lab(k)->Caption())) << k;
        EXPECT_FALSE(halves(storm->lab(k)->Tip())) << k;
    }
}

// A content of 2 MB, on one line or on many, in a collection whose windows
// show the content (Books) and in one whose windows show it as a tooltip
// (Agenda): each change is quick, and the window shows the beginning.
TEST_F(HostileItemsTest, ContentsOfMegabytesShowTheirBeginningAndKeepTheWindowQuick) {
    QString one_line;
    while (one_line.size() < 2'000'000) one_line += QStringLiteral("two megabytes on one line ");
    QString many_lines;
    for (int i = 0; many_lines.size() < 2'000'000; ++i) many_lines += QStringLiteral("line %1 of a long note\r\n").arg(i);
    const struct {
        const char* what;
        QString collection;
        QString content;
    } cases[] = {{"book, one line", "Books", one_line},
                 {"book, many lines", "Books", many_lines},
                 {"agenda, one line", "Agenda", one_line},
                 {"agenda, many lines", "Agenda", many_lines}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open_store({{.collection = c.collection, .cat = "Huge", .title = "huge", .content = c.content},
                    {.collection = c.collection, .cat = "Huge", .title = "small", .content = "a few words"}});
        testsupport::Cpu_timer t;
        t.start();
        f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
        ASSERT_TRUE(w);
        for (int i = 0; i < 6; ++i) QTest::keyClick(w, Qt::Key_Return);
        EXPECT_LT(t.elapsed(), 4000);
        // Both items were shown; the huge one shows the beginning of its content.
        const QString huge_text = w->lab_item->text().startsWith(QLatin1String(" huge")) ? w->lab_item->text()
                                                                                           : QString();
        const QString shown = c.collection == QLatin1String("Books") ? w->lab_item->text() : w->lab_item->toolTip();
        const QSize area = Main_window()->client->viewport()->size();
        EXPECT_LT(w->Frame()->height(), 3 * area.height());
        EXPECT_LT(shown.size(), 5000);
        if (!huge_text.isEmpty()) {
            EXPECT_TRUE(shown.contains(c.content.left(40))) << shown.left(80).toStdString();
            EXPECT_TRUE(shown.trimmed().endsWith(QLatin1String("..."))) << shown.right(20).toStdString();
        }
        Unload_all_random_items();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
    }
}

// Stored sizes no window can take (none, negative, not a number) give the
// usual size; places far off give a place inside the main window.
TEST_F(HostileItemsTest, StoredPlacesThatCannotBeShownGiveAWindowInView) {
    const struct {
        const char *left, *top, *width, *height;
    } cases[] = {{"0", "0", "0", "0"},          {"-99999", "1e308", "-300", "abc"}, {"1e308", "-1e308", "nan", "1e-9"},
                 {"x", "", "0.5", "100000"},    {"7e9", "7e9", "", "-0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.left, c.top, c.width, c.height).toStdString());
        Open_store(storm_test::Items("Agenda", "Work", 3));
        Set_general_param("storm_Agenda: Work_left", c.left);
        Set_general_param("storm_Agenda: Work_top", c.top);
        Set_general_param("storm_Agenda: Work_width", c.width);
        Set_general_param("storm_Agenda: Work_height", c.height);
        f_storm* w = Open(kWorkSql, "Work", 1);
        ASSERT_TRUE(w);
        const QRect at = w->Frame()->geometry();
        const QRect area = Main_window()->client->viewport()->rect();
        // Wide and high enough to show tags, and within the main window.
        EXPECT_GE(at.width(), std::min(area.width() / 2, platform::twipsToPixels(Usable_view_width())) - 1);
        EXPECT_GE(at.height(), std::min(area.height() / 2, platform::twipsToPixels(Usable_view_height())) - 1);
        EXPECT_TRUE(area.intersects(at)) << at.x() << "," << at.y();
        EXPECT_GE(at.left(), 0);
        EXPECT_GE(at.top(), 0);
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
    }
}

}  // namespace

namespace {

// Settings rows as another program or an old version may leave them: the
// windows open, run and stay within the screen whatever they hold.
TEST_F(HostileItemsTest, SettingsOfGarbageGiveWindowsThatRun) {
    const struct {
        const char* what;
        const char* font_size;
        const char* picture_size;
    } cases[] = {{"huge font", "1e30", "150"}, {"tiny font", "0.000001", "150"}, {"font beyond the choices", "400", "1e400"},
                 {"picture size of no number", "10", "abc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open_store(storm_test::Items("Agenda", "Work", 20));
        Set_general_param("font_size", c.font_size);
        Set_general_param("random_map_picture_size", c.picture_size);
        Load_general_preferences();
        testsupport::Cpu_timer t;
        t.start();
        f_storm* w = Open(kWorkSql, "Work", 1);
        ASSERT_TRUE(w);
        for (int i = 0; i < 50; ++i) {
            w->Timer1_Timer();
            if (i % 10 == 0) w->Timer_focus_Timer();
        }
        QCoreApplication::processEvents();
        EXPECT_LT(t.elapsed(), 5000);
        const QSize area = Main_window()->client->viewport()->size();
        for (int k = 1; k <= w->Tag_count(); ++k) {
            EXPECT_LT(w->lab(k)->height(), area.height()) << k;
            EXPECT_GT(w->lab(k)->height(), 4) << k;
        }
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
        GLB_font_size = 10;
    }
}

}  // namespace

namespace {

// A user who reads a message for a while: the box stays open (its own event
// loop runs, as a real one's does) for the given time.
class SlowDialogs : public testsupport::FakeDialogs {
public:
    explicit SlowDialogs(int ms) : ms_(ms) {}
    platform::Answer message(const platform::MessageBox& box) override {
        ++open_;
        most_open = std::max(most_open, open_);
        QEventLoop loop;
        QTimer::singleShot(ms_, &loop, &QEventLoop::quit);
        loop.exec();
        --open_;
        answerMessage(platform::Answer::Ok);
        return FakeDialogs::message(box);
    }
    int most_open = 0;

private:
    int ms_;
    int open_ = 0;
};

// "No items found" while the user takes some seconds to read it: one message,
// then no window, however many changes would have come meanwhile; at the
// opening and when another window emptied the selection.
TEST_F(HostileItemsTest, NoItemsFoundIsSaidOnceHoweverLongTheMessageStays) {
    for (const bool emptied_later : {false, true}) {
        SCOPED_TRACE(emptied_later ? "emptied later" : "empty at the opening");
        Open_store(storm_test::Items("Agenda", emptied_later ? "Work" : "Other", 3));
        GLB_change_interval = 0.1f;
        f_random_item* w = nullptr;
        auto slow = std::make_shared<SlowDialogs>(1500);
        auto services = platform::services();
        if (emptied_later) {
            w = Open_items(kWorkSql);
            ASSERT_TRUE(w);
            GLB_db->execute(QStringLiteral("delete from repos"));
            Refresh_all_views();
        }
        services.dialogs = slow;
        platform::install(services);
        if (!emptied_later) {
            slow->answerInput(QStringLiteral("1"));
            GLB_sql = kWorkSql;
            Open_random_items();
        }
        QElapsedTimer t;
        t.start();
        auto any_open = [] {
            for (int s = 1; s <= kMaxRandomItems; ++s)
                if (GLB_random_item_in_use[s]) return true;
            return false;
        };
        while (t.elapsed() < 4000 && (slow->messages().isEmpty() || any_open())) QTest::qWait(50);
        EXPECT_EQ(slow->messages(), QStringList{QStringLiteral("No items found")});
        EXPECT_EQ(slow->most_open, 1);
        for (int s = 1; s <= kMaxRandomItems; ++s) EXPECT_FALSE(GLB_random_item_in_use[s]) << s;
        services.dialogs = world.dialogs;
        platform::install(services);
        GLB_change_interval = 3;
        Unload_all_random_items();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
    }
}

}  // namespace
