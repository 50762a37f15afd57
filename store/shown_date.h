#pragma once
// A date of the item an edit frame shows, as stored and as its field shows
// it. A date field cannot show every stored date (none before its earliest
// year, no seconds where it ends at the minute, no stored text the program
// reads as no date): while the user leaves the field as it was shown, a save
// keeps the stored date.

#include <QDateTime>

struct Shown_date {
    bool loaded = false;
    QDateTime stored, shown;
    bool Untouched(const QDateTime& value) const { return loaded && value == shown; }
    // The date to check and write for the field's value.
    QDateTime Kept(const QDateTime& value) const { return Untouched(value) ? stored : value; }
    // Left as shown, with a stored text the program reads as no date: the
    // field in the file stays as it is.
    bool Left_as_stored(const QDateTime& value) const { return Untouched(value) && !stored.isValid(); }
};
