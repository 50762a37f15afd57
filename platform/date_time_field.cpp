#include "platform/date_time_field.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QScopedValueRollback>

#include "platform/db_dates.h"

namespace platform {

namespace {

// The editor of the field.
//
// A year typed with two digits, where the field shows two, is read as the
// date functions read one: 1930 to 2029 (a birthday typed 85 is 1985, not
// 2085). A year whose two digits stay as they were keeps its century, so
// changing the time of a date of another century leaves its year alone.
class TwoDigitYearEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    // Tab and Shift+Tab leave the field at once, to the next or previous
    // control, as in every other field; the caret and the digits typed move
    // between the date's parts.
    bool focusNextPrevChild(bool next) override { return QAbstractSpinBox::focusNextPrevChild(next); }

    QDateTime dateTimeFromText(const QString& text) const override {
        const QDateTime read = QDateTimeEdit::dateTimeFromText(text);
        const QString format = displayFormat();
        if (!read.isValid() || !format.contains(QLatin1String("yy")) || format.contains(QLatin1String("yyy")))
            return read;
        const int year = read.date().year();
        if (year % 100 == dateTime().date().year() % 100) return read;
        const int two = year % 100;
        const QDate day(two < 30 ? 2000 + two : 1900 + two, read.date().month(), read.date().day());
        if (!day.isValid()) return read;
        return QDateTime(day, read.time(), read.timeSpec());
    }
};

}  // namespace

DateTimeField::DateTimeField(const DateTimeFieldOptions& options, QWidget* parent)
    : QWidget(parent), keep_seconds_(options.keepSeconds) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("check"));
    edit_ = new TwoDigitYearEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    // The editor holds the time of the wall clock as typed, on a scale without
    // changes of the clocks: on the day the clocks go forward it takes the hour
    // they leave out (01:30 is the moment half an hour after 01:00, which the
    // clocks show as 02:30) instead of refusing its digits and keeping an hour
    // the field no longer shows.
    edit_->setTimeSpec(Qt::UTC);
    if (options.calendarPopup)
        edit_->setCalendarPopup(true);
    else
        edit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    if (options.minimumDate.isValid()) edit_->setMinimumDate(options.minimumDate);
    row->addWidget(check_);
    row->addWidget(edit_, 1);
    updateEnabled();
    connect(check_, &QCheckBox::toggled, this, [this] {
        updateEnabled();
        if (!setting_) emit changed();
    });
    connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!setting_ && hasDate()) emit changed();
    });
}

bool DateTimeField::hasDate() const {
    return !check_shown_ || check_->isChecked();
}

QDateTime DateTimeField::value() const {
    if (!hasDate()) return {};
    const QDateTime v = edit_->dateTime();
    const QTime t = keep_seconds_ ? v.time() : QTime(v.time().hour(), v.time().minute(), 0);
    return dates::localDateTime(v.date(), t);
}

template <typename Fn>
void DateTimeField::set(Fn&& change) {
    const QDateTime before = value();
    {
        const QScopedValueRollback<bool> setting(setting_, true);
        change();
    }
    updateEnabled();
    if (value() != before) emit changed();
}

void DateTimeField::setValue(const QDateTime& value) {
    set([&] {
        if (value.isValid()) {
            const QDateTime local = value.toLocalTime();
            edit_->setDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
            check_->setChecked(true);
        } else if (check_shown_) {
            check_->setChecked(false);
        }
    });
}

void DateTimeField::setCheckBoxShown(bool shown) {
    set([&] {
        check_shown_ = shown;
        check_->setVisible(shown);
        if (!shown) check_->setChecked(true);
    });
}

void DateTimeField::updateEnabled() {
    edit_->setEnabled(hasDate());
}

void DateTimeField::setDisplayFormat(const QString& format) {
    edit_->setDisplayFormat(format);
}

QString DateTimeField::displayFormat() const {
    return edit_->displayFormat();
}

}  // namespace platform
