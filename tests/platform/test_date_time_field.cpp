// The date-and-time field that may be empty: its value with and without the
// seconds, the hidden check box, the editor's options, and when changed()
// reaches the window.

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "platform/date_time_field.h"

using platform::DateTimeField;
using platform::DateTimeFieldOptions;

namespace {

// The seconds are zero, so this value passes unchanged through a field that drops seconds as well
// as one that keeps them.
const QDateTime kNoon(QDate(2026, 7, 1), QTime(12, 0));
// The 42 seconds and 500 milliseconds show what each mode keeps: a field that keeps seconds must
// return the milliseconds too.
const QDateTime kNoonAndSeconds(QDate(2026, 7, 1), QTime(12, 0, 42, 500));

// A field and the values it held each time it said changed().
struct Watched {
    explicit Watched(const DateTimeFieldOptions& options) : field(options) {
        // Reads value() inside the handler, so a signal sent before the field had taken its new
        // state would record the old value. The lambda holds this, so a Watched must stay where it
        // was built.
        QObject::connect(&field, &DateTimeField::changed, &field, [this] { seen.push_back(field.value()); });
    }
    DateTimeField field;
    std::vector<QDateTime> seen;
};

}  // namespace

TEST(DateTimeField, StartsEmptyAndTheCheckBoxDecidesWhetherItHoldsADate) {
    Watched w({});
    EXPECT_FALSE(w.field.hasDate());
    EXPECT_FALSE(w.field.value().isValid());
    EXPECT_FALSE(w.field.edit()->isEnabled());

    w.field.setValue(kNoon);
    EXPECT_TRUE(w.field.hasDate());
    EXPECT_TRUE(w.field.checkBox()->isChecked());
    EXPECT_TRUE(w.field.edit()->isEnabled());
    EXPECT_EQ(w.field.value(), kNoon);

    // The user clears the box: empty, the editor keeps its date for the next tick.
    w.field.checkBox()->click();
    EXPECT_FALSE(w.field.hasDate());
    EXPECT_FALSE(w.field.value().isValid());
    EXPECT_FALSE(w.field.edit()->isEnabled());
    w.field.checkBox()->click();
    // No setValue() came in between: kNoon can only come from the editor, which kept it while
    // disabled.
    EXPECT_EQ(w.field.value(), kNoon);

    w.field.setValue(QDateTime());
    EXPECT_FALSE(w.field.hasDate());
    // One entry for each of the four changes, whether made by setValue() or by a click. Being
    // emptied is recorded as an invalid QDateTime.
    EXPECT_EQ(w.seen, (std::vector<QDateTime>{kNoon, QDateTime(), kNoon, QDateTime()}));
}

TEST(DateTimeField, SecondsAreKeptOrDroppedAsTheWindowAsks) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "seconds kept" : "seconds dropped");
        Watched w({.keepSeconds = keep, .calendarPopup = true, .minimumDate = {}});
        w.field.setValue(kNoonAndSeconds);
        EXPECT_EQ(w.field.value(), keep ? kNoonAndSeconds : kNoon);
        // Without seconds, a change of the seconds alone is no change.
        w.field.setValue(kNoonAndSeconds.addSecs(10));
        // With seconds, 12:00:42.5 to 12:00:52.5 is a second change. Without them both values come
        // down to 12:00, so the second call is silent.
        EXPECT_EQ(w.seen.size(), keep ? 2u : 1u);
    }
}

TEST(DateTimeField, ChangedFollowsRealChangesOnceAndAfterTheFieldIsSet) {
    struct Case {
        const char* what;
        std::function<void(DateTimeField&)> before, act;
        std::vector<QDateTime> seen;
    };
    // The returned function holds its own copy of the date, so a temporary such as
    // kNoon.addDays(1) may be gone when the case runs.
    const auto set = [](const QDateTime& d) { return [d](DateTimeField& f) { f.setValue(d); }; };
    const auto nothing = [](DateTimeField&) {};
    const Case cases[] = {
        {"a date into an empty field", nothing, set(kNoon), {kNoon}},
        {"another date", set(kNoon), set(kNoon.addDays(1)), {kNoon.addDays(1)}},
        {"the same date again", set(kNoon), set(kNoon), {}},
        {"emptied", set(kNoon), set(QDateTime()), {QDateTime()}},
        {"emptied again", nothing, set(QDateTime()), {}},
        {"emptied, then the date its editor still holds", set(kNoon),
         [](DateTimeField& f) {
             // Emptying leaves the editor on kNoon, so the next call does not move the editor. The
             // second signal has to come from the step from empty to dated.
             f.setValue(QDateTime());
             f.setValue(kNoon);
         },
         {QDateTime(), kNoon}},
        {"the user steps the day", set(kNoon),
         [](DateTimeField& f) {
             // The Up key steps the current section, so the day is chosen first; 1 July then
             // becomes 2 July.
             f.edit()->setCurrentSection(QDateTimeEdit::DaySection);
             QTest::keyClick(f.edit(), Qt::Key_Up);
         },
         {kNoon.addDays(1)}},
        {"the editor moves while the field is empty", nothing,
         [](DateTimeField& f) { f.edit()->setDateTime(kNoon); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool keep : {true, false}) {
            DateTimeField field({.keepSeconds = keep, .calendarPopup = true, .minimumDate = {}});
            // Runs before the listener is connected, so the signals of the preparation stay out of
            // seen.
            c.before(field);
            std::vector<QDateTime> seen;
            QObject::connect(&field, &DateTimeField::changed, &field, [&] { seen.push_back(field.value()); });
            c.act(field);
            EXPECT_EQ(seen, c.seen);
        }
    }
}

TEST(DateTimeField, WithItsCheckBoxHiddenTheFieldAlwaysHoldsADate) {
    Watched w({});
    // Leaves the field empty with kNoon still in its editor, the state in which hiding the check
    // box has something to change.
    w.field.setValue(kNoon);
    w.field.setValue(QDateTime());
    w.seen.clear();
    w.field.setCheckBoxShown(false);
    EXPECT_FALSE(w.field.checkBoxShown());
    // isHidden() tells of an explicit hide. The field is not shown here, so isVisible() would be
    // false in any case.
    EXPECT_TRUE(w.field.checkBox()->isHidden());
    EXPECT_TRUE(w.field.edit()->isEnabled());
    EXPECT_EQ(w.field.value(), kNoon);
    EXPECT_EQ(w.seen, std::vector<QDateTime>{kNoon});  // it went from no date to one

    w.field.setValue(QDateTime());  // nothing to empty
    EXPECT_EQ(w.field.value(), kNoon);
    w.field.setValue(kNoon.addDays(2));
    EXPECT_EQ(w.field.value(), kNoon.addDays(2));
    // The refused attempt to empty the field left no entry between the two dates.
    EXPECT_EQ(w.seen, (std::vector<QDateTime>{kNoon, kNoon.addDays(2)}));
}

TEST(DateTimeField, TheEditorHasAPopupOrNoButtonsAndItsEarliestDate) {
    DateTimeField popup({.keepSeconds = true, .calendarPopup = true, .minimumDate = {}});
    EXPECT_TRUE(popup.edit()->calendarPopup());

    DateTimeField narrow({.keepSeconds = false, .calendarPopup = false, .minimumDate = QDate(1900, 1, 1)});
    EXPECT_FALSE(narrow.edit()->calendarPopup());
    EXPECT_EQ(narrow.edit()->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // 1850 lies before the minimum, so the editor moves the value up to 1 January 1900. Only the
    // date is compared.
    narrow.setValue(QDateTime(QDate(1850, 6, 1), QTime(8, 0)));
    EXPECT_EQ(narrow.value().date(), QDate(1900, 1, 1));

    narrow.setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(narrow.displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(narrow.edit()->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm"));
}
