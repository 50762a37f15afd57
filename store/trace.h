#pragma once
// The diagnostic trace: when "trace.flg" exists in the program folder, start-up
// switches tracing on and procedures append timestamped lines to "trace.txt".

#include <QDateTime>
#include <QString>

inline bool GLB_trace = false;

namespace trace_module {
void reset();
}

// Appends one line when tracing is on. Never raises; a failing write is dropped.
// At 100000 bytes the user is told to delete the file and tracing stops.
void Write_trace(const QString& text);
QString Trace_file_path();
QString Trace_flag_path();
// The line as written: "<date time> (<seconds since midnight>) - <text>".
QString Trace_line(const QDateTime& now, const QString& text);
