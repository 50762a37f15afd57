#pragma once
// The rules behind the table's item commands that need no window: the sum of
// the numbers in square brackets, the item script of a content, the mail
// address of a contact's content.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// ---- Sum of bracketed numbers --------------------------------------------

struct BracketSum {
    bool too_long = false;  // stopped at a number of more than 15 characters
    QString long_text;      // that number as it stood between the brackets
    double total = 0;
};
// Adds the numbers in square brackets of each text (title, mark, content of
// each record, in order). A text's brackets are read left to right: the text
// between the first "[" and the first "]" after it counts when it is a number
// in the locale's notation (where the decimal separator is not a point, points
// are thousands separators and are dropped).
void Add_bracket_numbers(const QString& text, const QLocale& locale, BracketSum& sum);
// "Total = " and the total: plain when whole, else with one decimal.
QString Bracket_total_text(double total, const QLocale& locale);

// ---- Item scripts ---------------------------------------------------------

struct ScriptLine {
    enum Kind { Run, Wait, Keys, FormatError } kind = Run;
    QString text;         // Run: the target; Keys: the keys; FormatError: the seconds text
    double seconds = 0;   // Wait
    QString title;        // Wait: the window title prefix ("" waits the seconds only)
};
// True when the content holds a script ("#SCRIPTSTART#", any case).
bool Has_item_script(const QString& content);
// The lines of the script from "#SCRIPTSTART#" on, each ended by CR LF, up
// to a line beginning "#SCRIPTEND#" or the end of the text; a last line with
// no line break is not run; comment and empty lines are left out. A WAIT line
// whose seconds are not a number ends the list with a FormatError line.
QVector<ScriptLine> Parse_item_script(const QString& content);

// ---- Keys of KEYS= lines ----------------------------------------------------

// One key press of a key sequence: an X11 key name (keysym name, e.g. "a",
// "Return", "F5") with the modifiers held for it.
struct KeyStroke {
    QString key;
    bool shift = false, control = false, alt = false;
};
// Reads the key notation of a KEYS= line: plain characters; "+", "^" and "%"
// hold Shift, Ctrl and Alt for the next key or the keys in parentheses;
// "~" is Enter; names in braces ({ENTER}, {TAB}, {ESC}, {F1}..{F16}, ...),
// "{+}" and the like for the special characters, and "{key n}" for n presses.
// False with the position of the fault when the text breaks the notation.
bool Parse_key_notation(const QString& keys, QVector<KeyStroke>& out, QString& error);

// ---- Contacts -----------------------------------------------------------------

// The mail address around the first "@" of a content: back to a blank, "(",
// "[", ":" or a line break, forward to a blank, ")", "]" or a line break. ""
// when there is no "@".
QString Mail_address_around_at(const QString& content);
