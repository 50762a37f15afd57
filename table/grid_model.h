#pragma once
// The model behind the table window's grid: the ordered item numbers of the
// window's query, with the rows read by page when the grid first shows them.
// A model row is the grid's absolute position; opening a query of 100,000
// items reads only their numbers, and scrolling reads whole pages. Past the
// first screen, the numbers are read in a thread of their own while the
// window goes on answering.

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "store/table_query.h"
#include "store/table_rows.h"

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;
    static constexpr int kColumns = 11;  // 0 item_nr .. 10 date_remind

    explicit TableGridModel(QObject* parent = nullptr);

    // Shows a new query result (the rows are read again when shown).
    void setNumbers(QVector<qint64> numbers);
    // Shows a query of `total` rows of which the first numbers are known;
    // `read` reads all of them. They are taken in once they are there, or
    // waited for the first time anything past the first ones is needed (or
    // completeNumbers is called). A total of -1 is not known yet: the grid
    // shows the first rows until `count` yields it.
    void setFirstNumbers(QVector<qint64> first, qint64 total, std::unique_ptr<Grid_numbers_read> read,
                         std::unique_ptr<Grid_numbers_read> count = nullptr);
    // Whether the number of rows is known (else the grid holds the first
    // rows only, and countKnown comes once it is).
    bool countKnown() const { return !count_; }
    void completeNumbers() const;
    bool numbersComplete() const { return !read_; }
    // Whether every number is there: taken in, or read and not taken in yet
    // (then anything past the first screen takes them without waiting).
    bool numbersAvailable() const { return !read_ || (!read_stopped_ && read_->ready()); }
    // Stops the read of the other numbers while another query runs, so that
    // the engine is that query's alone; the read starts again when the rows
    // shown are kept (restartNumbersRead) or anything past the first ones
    // is needed.
    void stopNumbersRead();
    void restartNumbersRead();
    // Forgets the rows read so far (after a write).
    void dropPages();
    const QVector<qint64>& numbers() const {
        completeNumbers();
        return numbers_;
    }

    qint64 itemNr(int row) const;
    // The row of an item, -1 when the query does not hold it.
    int rowOf(qint64 item_nr) const;
    // The row's values (with its page when the grid has read it, else
    // alone); false when the item is gone.
    bool rowValues(int row, TableRow& out) const;

    void setCaption(int column, const QString& caption);
    QString caption(int column) const { return captions_.value(column); }
    // Date columns show the date and the time in this pattern.
    void setDatePattern(const QString& pattern) { date_pattern_ = pattern; }
    QString datePattern() const { return date_pattern_; }

    // Pages read since the model was made (for measuring).
    int pagesRead() const { return pages_read_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Every column but the item number can enter editing; the window's cell
    // editor refuses the date columns and writes the others.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The number of rows has become known, or has changed with the numbers read.
    void countChanged();

private:
    const TableRow* rowAt(int row) const;
    mutable QVector<qint64> numbers_;
    qint64 total_ = 0;
    // The numbers read are taken in no sooner than this after the first
    // screen: the window shows it and answers first.
    static constexpr int kTakeInAfterMs = 300;
    // Called in the model's thread once the running read has its numbers.
    void numbersRead();
    // Takes the running read's numbers in once they are there.
    void awaitRead();
    QDeadlineTimer take_in_after_;
    mutable std::unique_ptr<Grid_numbers_read> read_;
    bool read_stopped_ = false;
    // The count under way while the total is not known.
    void awaitCount();
    void countRead();
    mutable std::unique_ptr<Grid_numbers_read> count_;
    bool count_stopped_ = false;
    mutable QHash<qint64, TableRow> rows_;
    mutable QHash<int, bool> pages_;
    mutable int pages_read_ = 0;
    QStringList captions_;
    QString date_pattern_ = QStringLiteral("dd/MM/yy HH:mm");
};
