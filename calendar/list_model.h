#pragma once
// The lines of one calendar list, read as they are shown. Building the list
// reads which items it holds and their order by expiry from the date
// indexes; the rows of a page of lines (whole expiry moments, put in order
// by mark and position) are read when one of its lines is first shown or
// asked for. Scrolled through, the list shows the lines of the list's
// statement, in its order: date prefix, bracket part and display text, the
// item number in the last 8 characters (Calendar_list_line).
//
// Reading a page may fail (a damaged file): a line asked for by the
// program raises the error; a line asked for by the painting shows blank
// and the error is reported once the event loop is free.

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "calendar/calendar_rules.h"
#include "store/calendar_rows.h"

class CalendarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // What a list is built from: which list, the day it shows (the today
    // list: today), the moment it was built, the bracket part shown or not,
    // the filter fields, and for the expired list the hide-today option.
    struct Listing {
        CalendarList which = CalendarList::Day;
        QDate shown;
        QDateTime now;
        bool full_layout = true;
        CalendarFilter filter;
        bool hide_today = false;
    };
    // Reads the items of the list, then the rows of its first page.
    void Build(const Listing& listing);
    // No lines.
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The visible text (display role) or the whole line (Qt::UserRole).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The line of a row ("" outside the list); reads its page when needed.
    QString Line(int row) const;
    // The row of the item's line, -1 when it is not listed.
    int Row_of_item(qint64 item_nr) const;
    // The item numbers of every line, in the list's order.
    std::vector<qint64> Item_numbers() const;

    // Lines of one page read at a time (at least; an expiry moment is never split).
    static constexpr int kPage = 100;

private:
    // Reads the page of the row: from the start of its expiry moment on.
    void Read_page(int row) const;
    int Moment_start(int row) const;
    int Moment_end(int row) const;  // one past

    Listing listing_;
    CalendarReminderRange reminders_;
    std::vector<CalendarListKey> keys_;
    // Per row once its page is read: the line and its item number.
    mutable std::vector<QString> lines_;
    mutable std::vector<qint64> numbers_;
};
