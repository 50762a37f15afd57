#pragma once
// The messages of the program's frame: the common error message, which the
// guard shows for a command that failed, and the routines of the item store
// whose outcome the user is told of (a setting not kept, a file not copied,
// a trace file grown too large).

#include <QString>
#include <exception>

#include "store/trace.h"
#include "store/utilities.h"

// "Error <number> - <description>", OK only; a filter installed with
// Set_error_message_filter may tell it in its own words instead.
void Show_error(long number, const QString& description);
void Show_error(const std::exception& e);

// Stores a value as Scrivi_parametro_in_registro does, for a caller that goes
// on without it (a tip number, a remembered file): when the settings file
// cannot be written, the user is told once in a run which file it is and that
// the program goes on without keeping its settings, and false is returned.
bool Remember_in_registro(const QString& key, const QString& value);

// Copy_file_refusal that shows the refusal: false, with "Unable to copy file
// ..." shown, when the file was not copied.
bool Copy_file(const QString& source, const QString& destination);

// Appends a line to the trace (Append_trace); the call that finds the file
// at its limit shows "Trace file too large. Please delete it (<path>)", once,
// and tracing stops.
void Write_trace(const QString& text);
