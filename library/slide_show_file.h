#pragma once
// Slide-show files (".ssf"): a text file of picture lines, each maybe ending
// in a seen mark ("|0" not seen, "|1" seen), lines "*\name" or "*/name"
// relative to the file's folder, and key lines "*key=value" with the show's
// settings. Lines end with CR LF. Written in UTF-8; read as UTF-8, or as
// Windows-1252 when the bytes are not valid UTF-8.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct SlideShowPicture {
    QString path;  // absolute (relative lines are resolved); "" for a blank line
    bool seen = false;
};

// The settings a file carries; a key missing or with an unusable value leaves
// the setting out.
struct SlideShowSettings {
    std::optional<int> resume_index;
    std::optional<bool> random;
    std::optional<bool> autom;
    std::optional<long> interval;
    std::optional<bool> comments_visible;
};

struct SlideShowFileContents {
    std::vector<SlideShowPicture> pictures;  // in file order
    SlideShowSettings settings;
    int seen_marks = 0;  // picture lines marked seen, found or not
};

// The largest list of pictures read (a slide-show or thumbnail file): some
// hundred thousand paths.
inline constexpr qint64 kMaxListFileBytes = qint64(64) << 20;

// The lines of a text file (line ends CR LF, LF or CR). Raises
// platform::Error 53 when the file cannot be read, and 7 ("File too large")
// when max_bytes is given and the file is larger.
QStringList Read_text_file_lines(const QString& path, qint64 max_bytes = -1);
// Decodes bytes as UTF-8, or as Windows-1252 when they are not valid UTF-8.
QString Decode_text_bytes(const QByteArray& bytes);
// Writes the lines, each ended by CR LF, to a file beside the target that
// then replaces it; the target stays whole when anything fails. Raises
// platform::Error (75 or 61) on failure.
void Write_text_file_lines(const QString& path, const QStringList& lines);

// Reads the lines of a slide-show file whose folder is folder.
SlideShowFileContents Parse_slide_show_lines(const QStringList& lines, const QString& folder);

// A number as the file's numeric keys read it ("12", " 3.6 ", "-1"); empty
// when the text is not a number.
std::optional<double> Slide_show_number(const QString& text);

// The five key lines of the show's settings, in the order they are written.
QStringList Slide_show_key_lines(int slide_index, bool random, bool autom, long interval, bool comments_visible);
