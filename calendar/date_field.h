#pragma once
// A date-and-time field that may be empty: a check box beside a date-time
// editor. Cleared, the field holds no date; checked, it holds a date-time.
// changed() follows every change of its value, by the user or by code.

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

class CalendarDateField : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDateField(QWidget* parent = nullptr);

    // The date-time, or an invalid one when the field is empty.
    QDateTime value() const;
    // An invalid date-time empties the field.
    void setValue(const QDateTime& value);
    bool isEmpty() const;
    void setDisplayFormat(const QString& format);
    QString displayFormat() const;

    QCheckBox* check = nullptr;
    QDateTimeEdit* edit = nullptr;

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool setting_ = false;
};
