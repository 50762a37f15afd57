#pragma once
// A date-and-time field that may be empty: a check box beside a date-time
// editor. Cleared, the field holds no date; checked, it holds the editor's
// date-time. With its check box hidden the field always holds a date.
//
// changed() follows every change of the value: a change by the user (ticking
// the box, stepping the date while the box is ticked) at once, a change by
// setValue() or setCheckBoxShown() once, after the field is set, and only when
// the value really changed.

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace platform {

struct DateTimeFieldOptions {
    // value() keeps the editor's seconds; false: it ends at the minute.
    bool keepSeconds = true;
    // A calendar drops down from the editor; false: the editor has no buttons
    // (the arrow keys and the wheel step the part under the caret), so the
    // whole date and time fit a narrow field.
    bool calendarPopup = true;
    // The earliest date the editor takes; invalid: the editor's own.
    QDate minimumDate;
};

class DateTimeField : public QWidget {
    Q_OBJECT
public:
    explicit DateTimeField(const DateTimeFieldOptions& options, QWidget* parent = nullptr);

    // The date-time, or an invalid one when the field is empty.
    QDateTime value() const;
    // An invalid date-time empties the field; a field whose check box is
    // hidden keeps its date.
    void setValue(const QDateTime& value);
    bool hasDate() const;

    // Hidden, the check box is ticked for good: the field always holds a date.
    void setCheckBoxShown(bool shown);
    bool checkBoxShown() const { return check_shown_; }

    void setDisplayFormat(const QString& format);
    QString displayFormat() const;

    QCheckBox* checkBox() const { return check_; }
    QDateTimeEdit* edit() const { return edit_; }

signals:
    void changed();

private:
    // Runs a change made by the program: no changed() while it runs, one
    // after it when the value is not what it was.
    template <typename Fn>
    void set(Fn&& change);
    void updateEnabled();

    QCheckBox* check_;
    QDateTimeEdit* edit_;
    bool keep_seconds_;
    bool check_shown_ = true;
    bool setting_ = false;
};

}  // namespace platform
