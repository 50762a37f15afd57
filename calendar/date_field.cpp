/*
 * Pairs a check box with a date-time editor so that the field can be empty. The check box alone
 * decides whether there is a value; the editor keeps its last date-time while unchecked. User
 * edits reach changed() through the two connected signals, while setValue() mutes those with
 * setting_ and emits changed() itself, at most once.
 */
#include "calendar/date_field.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

CalendarDateField::CalendarDateField(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("check"));
    edit = new QDateTimeEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    // The whole date and time fit the field's narrow width: no buttons; the
    // arrow keys and the wheel step the part under the caret.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setMinimumDate(QDate(1900, 1, 1));
    layout->addWidget(check);
    layout->addWidget(edit, 1);
    setFocusProxy(edit);
    check->setChecked(true);
    connect(check, &QCheckBox::toggled, this, [this](bool on) {
        edit->setEnabled(on);
        if (!setting_) emit changed();
    });
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        // An unchecked field reads as empty whatever the editor holds, so the editor's changes
        // count only while the box is checked.
        if (!setting_ && check->isChecked()) emit changed();
    });
}

QDateTime CalendarDateField::value() const {
    if (!check->isChecked()) return {};
    const QDateTime v = edit->dateTime();
    // Seconds are dropped: 10:15:42 reads back as 10:15:00, and setValue() sees no change between
    // two values within the same minute.
    return QDateTime(v.date(), QTime(v.time().hour(), v.time().minute(), 0));
}

bool CalendarDateField::isEmpty() const {
    return !check->isChecked();
}

void CalendarDateField::setValue(const QDateTime& value) {
    const QDateTime before = this->value();
    setting_ = true;
    if (value.isValid()) {
        edit->setDateTime(value);
        check->setChecked(true);
    } else {
        check->setChecked(false);
    }
    edit->setEnabled(check->isChecked());
    setting_ = false;
    if (this->value() != before) emit changed();
}

void CalendarDateField::setDisplayFormat(const QString& format) {
    edit->setDisplayFormat(format);
}

QString CalendarDateField::displayFormat() const {
    return edit->displayFormat();
}

void CalendarDateField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}
