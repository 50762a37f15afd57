#pragma once
// Small shared routines, all without windows (the store's core library):
// the busy pointer, paths, dates as text, colours and file copies. What they
// have to tell the user they return, for the frame to show.

#include <QDateTime>
#include <QString>

// The busy pointer. It reaches the screen through platform::setBusyCursor,
// whose handler the windows library puts in (platform/application.cpp), so
// the core libraries that work for seconds can show it.
void Set_hourglass(bool on);

// The busy pointer for as long as it lives, off on every way out.
struct Busy_pointer {
    Busy_pointer() { Set_hourglass(true); }
    ~Busy_pointer() { Set_hourglass(false); }
    Busy_pointer(const Busy_pointer&) = delete;
    Busy_pointer& operator=(const Busy_pointer&) = delete;
};

// Removes one double quote at the start, then one at the end of what is left.
void Strip_quotes(QString& text);
// The text before the last "/"; "" when there is none.
QString Parent_dir_of_path(const QString& path);
// The text after the last "/"; the whole path when there is none.
QString File_name_of_path(const QString& path);
// True for an existing file or folder of that very name (a broken link counts):
// the name is never a pattern, so "a*b?[c].jpg" is only that file.
bool Path_exist(const QString& path);
// A name that is not UTF-8 reaches the program changed (its bad bytes shown
// as U+FFFD): no file is found under it, and none may be made. Empty when the
// path names a file or could; else the message telling that the file cannot
// be what_for ("linked", "opened") until it is renamed.
QString Undecodable_name_message(const QString& path, const QString& what_for);
// The program's private per-user system folder, and its "temp" folder (created when missing).
QString Windows_directory();
QString Temp_directory();
// The file name cut before its last ".".
QString Name_without_extension(const QString& path);
// Removes every "." when the locale's decimal separator is not a point.
QString Remove_thousand_points(QString& text);
// The text before the first line break.
QString First_line(const QString& text);
QString First_text_line(const QString& text);
QDateTime Date_part(const QDateTime& date);
// "dd/MM/yy", "MM/dd/yy" or "yy/MM/dd" after the locale's order of day, month, year.
QString Short_date_pattern();
QString Double_ampersands(const QString& text);
// "yyyy/mm/dd" with the locale's date separator.
QString Date_text(const QDateTime& date);
QString Date_time_text(const QDateTime& date);
// "yyyy-mm-dd hh:mm:ss"
QString Date_time_iso(const QDateTime& date);
// The locale's date separator ("/", ".", "-").
QString Locale_date_separator();

// Colours packed as red + 256 * green + 65536 * blue.
long Random_light_color();
long Random_light_color_rgb(int& red, int& green, int& blue);
void Color_to_rgb(int& red, int& green, int& blue, long color);

// Copies a file: written beside the destination, checked, then renamed over it.
// Returns "" when copied; else the text telling the user it failed ("Unable
// to copy file ..."), and the destination is as it was.
QString Copy_file_refusal(const QString& source, const QString& destination);
// True when the destination exists and both modification times are within 4 seconds.
bool Same_file_time(const QString& source, const QString& destination);
QString Copy_string(const QString& text);
