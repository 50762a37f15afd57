/*
 * Builds the version history as one text from a constant table and derives the short version
 * string from that same text, so the two cannot disagree. The table's first entry alone decides
 * the number and date, so a new entry belongs at the top. Nothing is kept between calls: each one
 * joins the whole table again, even when only the version is wanted.
 */
#include "startup/program_version.h"

#include <QDate>
#include <QLocale>

namespace {
// Each entry: number, "^", yymmdd, ".", sequence, ")", kind in column 14, sentence.
const char* const kVersionHistory[] = {
    "35^090119.1) F: The folder of the installed databases is found again when the program is started from another folder.",
    "34^080910.1) I: Maximised tag maps keep their size when another map opens.",
    "33^080909.1) I: The word-processor preference is also used for printed reports.",
    "31^070924.1) I: Windows are placed correctly beside a vertical taskbar.",
    "30^070621.1) I: The calendar opens again with the size it had when it was closed.",
    "29^060812.2) I: The main window keeps its height above the taskbar.",
    "27^051217.3) I: The password window tells when the database file cannot be opened.",
    "26^051217.2) I: Closing the program saves the places of every open window first.",
    "25^051217.1) I: The open dialog shows every database file type of the program.",
    "24^050101.2) F: The image viewer of the organizer edition opens pictures from the command line.",
    "23^050101.1) I: The image viewer of the organizer edition remembers its last folder.",
    "22^040411.1) I: The image viewer of the organizer edition shows thumbnails faster.",
    "20^050101.3) I: The support information names the current database and version.",
    "19^050101.2) I: A double click on a tag map tag opens its item at once.",
    "18^050101.1) N: Several tags of a map can be selected and moved together.",
    "17^041031.11)F: Searches and filters find texts that hold quotes.",
    "16^041031.10)I: New items in the table view take the filter's category.",
    "15^041031.9) F: Running an item whose link holds blanks opens the right file.",
    "14^041031.8) F: The tree view shows categories with the same name in two collections.",
    "13^041031.7) F: The calendar shows items due at midnight on the right day.",
    "12^041031.6) F: The calendar's day strip follows a change of month.",
    "11^041031.5) I: The calendar marks the busy days of the month.",
    "10^041031.4) F: Dragging an item on the calendar keeps its reminder time.",
    "09^041031.3) F: The tree view refreshes after a category is renamed.",
    "08^041031.2) F: The program lock asks the password again after a wrong one.",
    "07^041031.1) F: The program lock no longer starts while a window is being edited.",
    "06^040404.6) F: The calendar lists show expired items of the previous year.",
    "05^040404.5) I: Synchronisation reports how many items were copied each way.",
    "04^040404.4) I: Printed calendars fit the page.",
    "03^040404.3) I: The installation keeps the user's databases.",
    "02^040404.2) F: The program lock accepts passwords with blanks inside.",
};
}  // namespace

QString Version_history_text(bool version_only) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    // The line break goes before each entry, so the text starts with an empty line and the first
    // number stands at position 2.
    for (const char* entry : kVersionHistory) text += crlf + QString::fromUtf8(entry);
    text += crlf + QStringLiteral("------------------------- VERSION 4.0.xx -----------------------------");
    text += crlf + crlf + QStringLiteral("[end of version history]");
    // The full text leaves here; what follows only picks the version out of it.
    if (!version_only) return text;
    // The first caret belongs to the top entry, because only a line break and its number precede
    // it. With "35^090119.1)" on top, p is 4.
    const int p = text.indexOf(QLatin1Char('^'));
    // Exactly two characters are taken, here "35", so numbers below ten need their leading zero,
    // as in "09".
    const QString nr = text.mid(p - 2, 2);
    // The six digits after the caret are read in pairs: "090119" gives 2009, 1 and 19. Two-digit
    // years therefore always fall in 2000 to 2099.
    const QDate date(2000 + text.mid(p + 1, 2).toInt(), text.mid(p + 3, 2).toInt(), text.mid(p + 5, 2).toInt());
    // The month's short name follows the program's default locale; in English the example gives
    // "4.0.35 (19/Jan/2009)". Code that compares this text must not expect the same month name
    // everywhere.
    return QStringLiteral("4.0.") + nr + QStringLiteral(" (") + QLocale().toString(date, QStringLiteral("dd/MMM/yyyy")) +
           QLatin1Char(')');
}

QString Program_version() {
    return Version_history_text(true);
}
