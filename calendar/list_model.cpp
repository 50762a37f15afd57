/*
 * Fills a Qt list model in two stages: Build fetches the ordered keys of the whole list, and
 * Read_page later turns a run of those keys into lines. The vectors keys_, lines_ and numbers_ run
 * parallel, and a 0 in numbers_ marks a row not read yet. The const accessors test for that 0 and
 * read on demand, which is why the two caches are mutable. Keys settle only the order of expiry
 * moments; the order inside a moment is known once its page is read, so for a read row numbers_
 * counts, not keys_.
 */
#include "calendar/list_model.h"

#include <stdexcept>
#include <unordered_set>

#include "frame/item_export.h"
#include "platform/guard.h"

void CalendarListModel::Build(const Listing& listing) {
    beginResetModel();
    listing_ = listing;
    keys_.clear();
    lines_.clear();
    numbers_.clear();
    // Ends the reset on every way out: should a query or the first page throw, views would
    // otherwise stay in a reset that never finishes.
    struct End {
        CalendarListModel* m;
        ~End() { m->endResetModel(); }
    } end{this};
    if (listing.which == CalendarList::Expired) {
        reminders_ = Calendar_expired_reminder_range(listing.now, listing.hide_today);
        keys_ = Calendar_expired_keys(listing.now, listing.hide_today, listing.filter);
    } else {
        reminders_ = Calendar_day_reminder_range(listing.shown);
        keys_ = Calendar_day_keys(listing.shown, listing.filter);
    }
    lines_.resize(keys_.size());
    // The vectors get their full size before any page is read, since Read_page writes by row
    // index. If that read throws, the rows still at 0 are tried again on the next request.
    numbers_.resize(keys_.size(), 0);
    if (!keys_.empty()) Read_page(0);
}

void CalendarListModel::Clear() {
    beginResetModel();
    keys_.clear();
    lines_.clear();
    numbers_.clear();
    endResetModel();
}

int CalendarListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant CalendarListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
    const size_t row = static_cast<size_t>(index.row());
    if (numbers_[row] == 0) {
        try {
            Read_page(index.row());
        } catch (const std::exception& e) {
            // Painting goes on; the moment's lines show their item number
            // only, and the error is told outside the painting.
            for (int r = Moment_start(index.row()); r < Moment_end(index.row()); ++r) {
                // Storing the number also marks the row as read, so a failing page is not read
                // again at each repaint. The whole moment is overwritten, which replaces lines
                // Read_page may have placed in it before it threw.
                numbers_[static_cast<size_t>(r)] = keys_[static_cast<size_t>(r)].item_nr;
                lines_[static_cast<size_t>(r)] = Calendar_list_line(QString(), keys_[static_cast<size_t>(r)].item_nr);
            }
            const std::string what = e.what();
            platform::runLater([what] { throw std::runtime_error(what); });
        }
    }
    if (role == Qt::UserRole) return lines_[row];
    return Calendar_line_visible_text(lines_[row]);
}

QString CalendarListModel::Line(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    if (numbers_[static_cast<size_t>(row)] == 0) Read_page(row);
    return lines_[static_cast<size_t>(row)];
}

// The key gives only the moment, not the final row. If rows 4 to 6 share an expiry and their keys
// hold items 12, 15 and 18, the page may put 15 last; the search through numbers_ then returns 6,
// not 5.
int CalendarListModel::Row_of_item(qint64 item_nr) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].item_nr != item_nr) continue;
        const int row = static_cast<int>(i);
        if (numbers_[i] == 0) Read_page(row);
        for (int r = Moment_start(row); r < Moment_end(row); ++r)
            if (numbers_[static_cast<size_t>(r)] == item_nr) return r;
        return row;
    }
    return -1;
}

std::vector<qint64> CalendarListModel::Item_numbers() const {
    for (int row = 0; row < rowCount(); ++row)
        if (numbers_[static_cast<size_t>(row)] == 0) Read_page(row);
    return numbers_;
}

// Works only because the keys are sorted by expiry, so that equal ones are neighbours.
int CalendarListModel::Moment_start(int row) const {
    while (row > 0 && keys_[static_cast<size_t>(row - 1)].expiry == keys_[static_cast<size_t>(row)].expiry) --row;
    return row;
}

int CalendarListModel::Moment_end(int row) const {
    const int n = rowCount();
    while (row + 1 < n && keys_[static_cast<size_t>(row + 1)].expiry == keys_[static_cast<size_t>(row)].expiry) ++row;
    return row + 1;
}

// Takes whole moments until kPage rows are reached. Moments of 60, 50 and 30 rows give a page of
// 110: 60 is below 100, so the 50 are added, then it stops.
void CalendarListModel::Read_page(int row) const {
    const int start = Moment_start(row);
    int end = Moment_end(start);
    // The items without expiry are read alone; the others a page of whole moments.
    if (keys_[static_cast<size_t>(start)].expiry.kind != CalendarExpiryKey::Null)
        while (end < rowCount() && end - start < kPage &&
               keys_[static_cast<size_t>(end)].expiry.kind != CalendarExpiryKey::Null)
            end = Moment_end(end);
    // Holds the items still to be placed. Erasing each as it is found skips rows the list does not
    // hold, and a second row of the same item too.
    std::unordered_set<qint64> wanted;
    for (int r = start; r < end; ++r) wanted.insert(keys_[static_cast<size_t>(r)].item_nr);
    auto rs = Calendar_list_group_rows(keys_[static_cast<size_t>(start)].expiry,
                                       keys_[static_cast<size_t>(end - 1)].expiry, reminders_, listing_.filter);
    const int f_nr = rs->fieldIndex(QStringLiteral("item_nr"));
    const int f_title = rs->fieldIndex(QStringLiteral("item_title"));
    const int f_content = rs->fieldIndex(QStringLiteral("item_content"));
    const int f_mark = rs->fieldIndex(QStringLiteral("mark"));
    const int f_id = rs->fieldIndex(QStringLiteral("item_id"));
    int at = start;
    for (; !rs->eof() && at < end; rs->moveNext()) {
        const qint64 nr = rs->value(f_nr).toLongLong();
        if (wanted.erase(nr) == 0) continue;  // a row of these moments that the list does not hold
        const QString display =
            Format_item_line(rs->value(f_title).toString(), rs->value(f_content).toString(), QVariant(), 1, false);
        const QString prefix = Calendar_date_prefix(listing_.which, rs->dateTime(QStringLiteral("date_expiry")),
                                                    rs->dateTime(QStringLiteral("date_remind")), listing_.shown,
                                                    listing_.now);
        const QString bracket =
            Calendar_bracket_part(rs->value(f_mark).toString(), rs->value(f_id).toString(), listing_.full_layout);
        lines_[static_cast<size_t>(at)] = Calendar_list_line(prefix + bracket + display, nr);
        numbers_[static_cast<size_t>(at)] = nr;
        ++at;
    }
    // Items changed or deleted since the list was built keep a line of
    // their number: selecting it looks the item up again.
    for (int r = start; r < end && at < end; ++r) {
        const qint64 nr = keys_[static_cast<size_t>(r)].item_nr;
        if (!wanted.count(nr)) continue;
        lines_[static_cast<size_t>(at)] = Calendar_list_line(QString(), nr);
        numbers_[static_cast<size_t>(at)] = nr;
        ++at;
    }
}
