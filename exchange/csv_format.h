#pragma once
// The CSV file of all items, in both directions.
//
// Written: a header line with the field names, then one line per item; every
// value (header names too) is written as a double quote, the value, a double
// quote and a comma, and every line ends with CR LF. A double quote inside a
// value is doubled; text is UTF-8; dates are "yyyy-MM-dd HH:mm:ss"; Null is
// the empty value.
//
// Read: the reader takes these files and the files of earlier versions of the
// program, which wrote quotes inside values as they stood, dates in the
// regional format and text in the Windows code page (and text saved by
// other programs as UTF-16 with its byte-order mark):
//  - blanks before a value are skipped;
//  - a value that begins with a double quote runs to the double quote that is
//    followed (after blanks) by a comma, a line end or the end of the file; a
//    doubled double quote inside it is one double quote, a lone one is kept;
//    commas and line breaks inside it belong to it;
//  - any other value runs to the next comma or line end, without trailing
//    blanks;
//  - after the comma that closes a line the line end gives one empty value.
// The reader works on bytes or text only, so it can be fed anything.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// One value as the export writes it: quote, text (quotes doubled), quote, comma.
void Append_csv_value(QByteArray& out, const char* utf8, qsizetype size);
inline void Append_csv_value(QByteArray& out, const QByteArray& utf8) { Append_csv_value(out, utf8.constData(), utf8.size()); }

// The text of a CSV file: UTF-16 when it starts with a UTF-16 byte-order
// mark; UTF-8 (a byte-order mark is dropped) when the bytes are valid UTF-8;
// else the Windows code page 1252.
QString Decode_csv_bytes(const QByteArray& bytes);
// Whether the first bytes of a file show that it is not text (a database, a
// picture, an archive): zero bytes, many of them or among bytes that are not
// UTF-8, outside UTF-16 text.
bool Is_csv_binary(QByteArrayView head);

struct Csv_value {
    QString text;
    bool quoted = false;  // began with a double quote
};
// One physical record: the values up to a line end outside quotes.
using Csv_line = QList<Csv_value>;
// The file as lines of values. Empty lines are left out.
QList<Csv_line> Read_csv_lines(const QString& text);

// The same reading on UTF-8 text, one line at a time and without copies: a
// value is a view into the text, or into its own bytes when it had to be
// put together (a doubled double quote).
struct Csv_utf8_value {
    QByteArrayView text;
    bool quoted = false;
    QByteArray joined;
};
class Csv_utf8_reader {
public:
    explicit Csv_utf8_reader(QByteArrayView utf8) : p_(utf8.data()), n_(utf8.size()) {}
    // The next line that is not empty; false at the end of the text. The
    // values stay valid while the text does.
    bool next(std::vector<Csv_utf8_value>& line);
    // The line (from 1) of a double quote that opens a value and never
    // closes, so that the value runs to the end of the text over lines that
    // begin as records do; 0 when there is none.
    qsizetype unclosedQuoteLine() const { return unclosed_line_; }

private:
    void readLine(std::vector<Csv_utf8_value>& line);
    void readValue(Csv_utf8_value& v);
    const char* p_;
    qsizetype n_;
    qsizetype i_ = 0;
    qsizetype unclosed_line_ = 0;
};

// The bytes of a CSV file as UTF-8, decided as Decode_csv_bytes decides: a
// view of the bytes (without a byte-order mark) when they are valid UTF-8;
// else the UTF-16 or code page 1252 text converted, kept in storage.
QByteArrayView Csv_utf8_of(const QByteArray& bytes, QByteArray& storage);

// The separator of a file written with another one than the comma (a
// spreadsheet's semicolons, tabs): ';' or '\t' when the first line that is
// not empty holds more of that separator than commas (the more frequent of
// the two); else a null character.
QChar Csv_other_separator(QByteArrayView utf8);

// Every pair of adjacent double quotes inside a quoted stretch of the text
// becomes "&quot;"; every other character stays.
QString Replace_doubled_quotes(const QString& text);

// The reader's tests, as the import applies them.
// A number: optional blanks and sign, digits with at most one decimal point
// (point or the locale's separator), an optional exponent.
bool Is_csv_number(const QString& text);
// A date the export writes ("yyyy-MM-dd HH:mm:ss", also without the time) or
// a date in the regional short format, with or without a time, of the years
// 100 to 9999 that the database holds. Invalid otherwise.
QDateTime Csv_date(const QString& text);
