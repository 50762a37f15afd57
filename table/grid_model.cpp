/*
 * Holds the ordered item numbers of a query and turns them into cells, reading rows by page into a
 * cache keyed by item number. A new query resets the model; a running read of all numbers and a
 * count then report through queued calls. completeNumbers is where the full list replaces the
 * first numbers, reached by such a call or by a lookup past the known rows, so const lookups can
 * insert rows or reset the model. total_ is the row count shown and may run ahead of the numbers
 * known.
 */
#include "table/grid_model.h"

#include <QTimer>
#include <algorithm>
#include <exception>

#include "platform/guard.h"

TableGridModel::TableGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // setCaption indexes captions_ directly, so each column needs its entry from the start.
    for (int c = 0; c < kColumns; ++c) captions_ << QString();
}

void TableGridModel::setNumbers(QVector<qint64> numbers) {
    beginResetModel();
    read_.reset();
    read_stopped_ = false;
    count_.reset();
    count_stopped_ = false;
    numbers_ = std::move(numbers);
    total_ = numbers_.size();
    rows_.clear();
    pages_.clear();
    endResetModel();
}

void TableGridModel::setFirstNumbers(QVector<qint64> first, qint64 total, std::unique_ptr<Grid_numbers_read> read,
                                     std::unique_ptr<Grid_numbers_read> count) {
    beginResetModel();
    read_.reset();
    read_stopped_ = false;
    count_.reset();
    count_stopped_ = false;
    numbers_ = std::move(first);
    // Until the count is there the grid holds the first rows; without a
    // count or a whole read to come, they are all.
    if (total < 0 && count && read) count_ = std::move(count);
    // The count shown does not fall below the numbers in hand: 200 first numbers with a total of
    // -1 give 200 rows; with a total of 1000 they give 1000 rows, of which 800 are looked up
    // later.
    total_ = std::max<qint64>(total, numbers_.size());
    rows_.clear();
    pages_.clear();
    if ((numbers_.size() < total_ || count_) && read) {
        read_ = std::move(read);
        awaitRead();
    }
    if (count_) awaitCount();
    endResetModel();
}

void TableGridModel::awaitCount() {
    // The queued call runs from the event loop of the model's thread, whichever thread reports,
    // and Qt discards it if the model is destroyed first.
    count_->whenReady([this] { QMetaObject::invokeMethod(this, [this] { countRead(); }, Qt::QueuedConnection); });
}

void TableGridModel::countRead() {
    platform::guarded([&] {
        // The state may have changed since the call was queued: a new query, a stop, or numbers
        // that arrived first and made the count needless.
        if (!count_ || count_stopped_ || !count_->ready()) return;
        qint64 total = -1;
        try {
            total = count_->take().value(0, -1);
        } catch (const std::exception&) {
        }
        // A count that failed: the whole read counts the rows.
        if (total < 0) {
            completeNumbers();
            return;
        }
        count_.reset();
        // Only the missing tail is inserted, so the rows shown stay in place: from 200 to 1000
        // rows, positions 200 to 999 are new. count_ is already empty, so a slot asking
        // countKnown() gets true.
        if (total > total_) {
            beginInsertRows(QModelIndex(), static_cast<int>(total_), static_cast<int>(total - 1));
            total_ = total;
            endInsertRows();
        }
        emit countChanged();
    });
}

void TableGridModel::awaitRead() {
    take_in_after_ = QDeadlineTimer(kTakeInAfterMs);
    read_->whenReady([this] { QMetaObject::invokeMethod(this, [this] { numbersRead(); }, Qt::QueuedConnection); });
}

void TableGridModel::stopNumbersRead() {
    // A result that is already there is kept; stopping applies only to work still running. The
    // flags make a late report of a stopped read go unheeded.
    if (count_ && !count_stopped_ && !count_->ready()) {
        count_->stop();
        count_stopped_ = true;
    }
    if (!read_ || read_stopped_ || read_->ready()) return;
    read_->stop();
    read_stopped_ = true;
}

void TableGridModel::restartNumbersRead() {
    if (count_stopped_) {
        count_stopped_ = false;
        count_ = count_->again();
        awaitCount();
    }
    if (!read_stopped_) return;
    read_stopped_ = false;
    read_ = read_->again();
    awaitRead();
}

void TableGridModel::numbersRead() {
    platform::guarded([&] {
        if (!read_ || read_stopped_ || !read_->ready()) return;
        const qint64 wait = take_in_after_.remainingTime();
        // Numbers ready after 120 ms wait the other 180 ms; the timer comes back here, and the
        // checks above run again.
        if (wait > 0) QTimer::singleShot(static_cast<int>(wait), this, [this] { numbersRead(); });
        else completeNumbers();
    });
}

void TableGridModel::completeNumbers() const {
    if (!read_) return;
    auto* self = const_cast<TableGridModel*>(this);
    self->restartNumbersRead();
    // read_ is emptied before the result is used: a slot that calls a lookup during the insertion
    // or reset below returns at the first line instead of entering twice.
    const std::unique_ptr<Grid_numbers_read> read = std::move(read_);
    QVector<qint64> all = read->take();
    if (count_) {
        // The numbers count the rows: the count is not waited for.
        self->count_.reset();
        self->count_stopped_ = false;
        // The size test must come first: std::equal steps through as many entries of the new list
        // as numbers_ holds. If the known rows still lead the list, an insertion at the end is
        // enough and no reset is needed.
        if (all.size() >= total_ && std::equal(numbers_.begin(), numbers_.end(), all.begin())) {
            const bool more = all.size() > total_;
            if (more) self->beginInsertRows(QModelIndex(), static_cast<int>(total_), static_cast<int>(all.size() - 1));
            numbers_ = std::move(all);
            self->total_ = numbers_.size();
            if (more) self->endInsertRows();
            emit self->countChanged();
            return;
        }
    } else if (all.size() == total_) {
        numbers_ = std::move(all);
        return;
    }
    // The database changed in between: the grid shows what is there now.
    self->beginResetModel();
    numbers_ = std::move(all);
    self->total_ = numbers_.size();
    rows_.clear();
    pages_.clear();
    self->endResetModel();
    emit self->countChanged();
}

void TableGridModel::dropPages() {
    rows_.clear();
    pages_.clear();
    if (total_ > 0) emit dataChanged(index(0, 0), index(static_cast<int>(total_) - 1, kColumns - 1));
}

qint64 TableGridModel::itemNr(int row) const {
    if (row >= numbers_.size()) completeNumbers();
    return row >= 0 && row < numbers_.size() ? numbers_[row] : 0;
}

int TableGridModel::rowOf(qint64 item_nr) const {
    const int known = numbers_.indexOf(item_nr);
    if (known >= 0 || !read_) return known;
    completeNumbers();
    return numbers_.indexOf(item_nr);
}

// The pointer leads into rows_ and holds only until the cache next changes, so callers use or copy
// it at once.
const TableRow* TableGridModel::rowAt(int row) const {
    if (row >= numbers_.size()) {
        // Called while the grid paints: a failing read shows empty cells.
        try {
            completeNumbers();
        } catch (const std::exception&) {
        }
    }
    if (row < 0 || row >= numbers_.size()) return nullptr;
    const int page = row / kPageRows;
    if (!pages_.contains(page)) {
        // Marked before the read, so a page with a deleted item is not read again at each paint.
        pages_.insert(page, true);
        // Keep the memory bounded: a long scroll forgets the pages read before.
        if (rows_.size() > 40 * kPageRows) {
            // The limit is 40 * 200 = 8000 rows; the page about to be read is marked again because
            // the clearing removed its mark.
            rows_.clear();
            pages_.clear();
            pages_.insert(page, true);
        }
        const int first = page * kPageRows;
        const int n = std::min<int>(kPageRows, numbers_.size() - first);
        ++pages_read_;
        try {
            const QHash<qint64, TableRow> read = Table_rows_by_numbers(numbers_.mid(first, n));
            for (auto it = read.begin(); it != read.end(); ++it) rows_.insert(it.key(), it.value());
        } catch (const std::exception&) {
            // A page that cannot be read shows empty cells; the next query reads it again.
            pages_.remove(page);
        }
    }
    auto it = rows_.constFind(numbers_[row]);
    return it == rows_.constEnd() ? nullptr : &it.value();
}

bool TableGridModel::rowValues(int row, TableRow& out) const {
    // A row whose page the grid has not shown is read alone: the edit frame
    // needs that one, and the grid reads the page when it paints it.
    if (row >= 0 && row < numbers_.size() && !pages_.contains(row / kPageRows)) {
        try {
            return Table_row(numbers_[row], out);
        } catch (const std::exception&) {
            return false;
        }
    }
    const TableRow* r = rowAt(row);
    if (!r) return false;
    out = *r;
    return true;
}

void TableGridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= kColumns || captions_[column] == caption) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(total_);
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole)) return {};
    const TableRow* r = rowAt(index.row());
    if (!r) return {};
    // The editor needs the whole content: given the shortened line of case 8, it would write the
    // cut text back.
    if (role == Qt::EditRole && index.column() == 8) return r->content;
    auto date = [this](const QDateTime& d) { return d.isValid() ? d.toString(date_pattern_) : QString(); };
    switch (index.column()) {
    case 0: return r->item_nr;
    case 1: return r->collection;
    case 2: return r->cat;
    case 3: return r->mark;
    case 4: return r->item_id;
    case 5: return r->seq;
    case 6: return date(r->date_ref);
    case 7: return r->title;
    case 8: {
        if (role == Qt::ToolTipRole) return r->content.left(2000);
        // One line of the content, as much as a cell shows.
        QString line = r->content.left(300);
        // CRLF goes first, so a line end becomes one blank rather than a stray carriage return and
        // a blank.
        line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return line;
    }
    case 9: return date(r->date_expiry);
    case 10: return date(r->date_remind);
    }
    return {};
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return captions_.value(section);
    return {};
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() != 0) f |= Qt::ItemIsEditable;
    return f;
}
