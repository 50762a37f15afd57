#pragma once
// Running an item's content: the content commands "DIAL=" (dial a number),
// "LINK=" (open a file, folder or address), web addresses, plain paths,
// references and e-mail addresses; the web search for any other text; the
// sounds of the program; the date-and-time key of the text boxes.
//
// A path may begin "~/" for the user's home folder.
//
// Nothing runs through a shell string: files and folders go to the desktop's
// opener, addresses are built with QUrl (a "www." address gets "https://"),
// the web search sends its text percent-encoded over https, and a mail
// carries only a checked plain address.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// A wave file started by running an item plays in a loop; Esc in a view stops it.
inline bool GLB_sound_playing = false;

namespace item_running_module {
void reset();
}

// Registry setting holding the web search's query page (an https address);
// empty: kDefaultWebSearchAddress.
inline constexpr const char* kWebSearchSetting = "web_search_address";
inline constexpr const char* kDefaultWebSearchAddress = "https://www.google.com/search";

// The target of a text whose first line begins "LINK=" (any case): that line
// up to its end, without "LINK=" and without the blanks around the path.
// Empty when the first line is no link.
QString Link_path(const QString& text);
// Makes the file a new link names: a text file of one line, "Title of
// document ", the path and line_end. A file already there, or one that
// appears meanwhile, is left as it is. One that cannot be made is told
// ("Error 75 - Path/File access error: " or "Error 61 - Disk full: " and the
// path) and nothing of it stays; false then.
bool Create_linked_document(const QString& path, const QString& line_end);
// Runs the first line of the text: "DIAL=" dials, "LINK=" or a plain path
// opens the file or folder (pictures in the image viewer, wave files played
// in a loop), a web address opens in the browser. False when the text names
// nothing; with show_errors the user is then told "Path not found: ".
bool Run_item(const QString& text, bool show_errors);
// Runs the content of a stored item: its first line as Run_item (without
// messages), else a reference, else a mail to the address around the first
// "@". False for item 0, a missing item, or a content that names nothing.
bool Run_item_content(qint64 item_nr);
// Opens an existing file or folder, a web address, or else searches the web
// for the text (its first line). A missing path of this machine (one that
// begins with "/" or "~/") says "File not found: " and the path, and goes
// nowhere.
void Open_path_or_search(const QString& text);
// Opens the first line when it is a web address; true when it is one. One
// that names no valid host says "Not a valid web address: " and opens nothing.
bool Open_url(const QString& text);
// The text begins "https://", "ftp://", "http://" or "www." (any case).
bool Is_url(const QString& text);
// Composes a mail to the address with the desktop's mail program. Only a
// plain address (local@domain) is sent, and nothing else: subject and body
// are not carried into the mail.
void Send_mail(const QString& address, const QString& subject, const QString& body);
// True for a plain mail address: a local part of letters, digits and
// ".!#$%&'*+/=?^_`{|}~-", "@", and a domain of dot-separated labels of
// letters, digits and "-".
bool Is_plain_mail_address(const QString& address);
// The web search address for a text (the query page of the setting with
// q = the text and the fixed parameters, all percent-encoded).
QString Web_search_url(const QString& text);

// Starts a wave file through the platform's player, over and over with loop.
// A file the player refuses (damaged, truncated, not a wave file) is skipped
// with a line in the trace; false then.
bool Play_wave_file(const QString& path, bool loop);
// Plays a wave file (default.wav of the program folder when it is missing)
// when sounds are on. then runs once the sound has ended when wait is set
// (from a timer: the call returns at once), else before the call returns.
void Play_sound_file(const QString& path, bool wait, std::function<void()> then = {});
// Stops a playing sound.
void Stop_sound();
// The length of a wave file in seconds (0 when it is not one).
double Wave_file_seconds(const QString& path);

// Ctrl+Shift+T (key code 84, shift state 3) in a text box inserts the current
// date and time and a blank at the caret. Takes QLineEdit, QPlainTextEdit
// and QTextEdit; the key code is left as it is.
void Insert_date_time(QWidget* text_box, int& KeyCode, int& Shift);
// A date and time in the locale's general form: the short date with a year
// of four digits, then the time with seconds unless it is midnight.
QString General_date_text(const QDateTime& date);
