#pragma once
// The diagnostic trace: when "trace.flg" exists in the program folder, start-up
// switches tracing on and procedures append timestamped lines to "trace.txt"
// (through the frame's Write_trace, which shows what the trace has to tell).

#include <QDateTime>
#include <QString>

inline bool GLB_trace = false;

namespace trace_module {
void reset();
}

enum class Trace_append {
    done,           // written, or dropped (tracing off, a failing write)
    limit_reached,  // the file holds 100000 bytes: no line written, tracing stopped
};
// Appends one line when tracing is on. Never raises; a failing write is
// dropped. At 100000 bytes tracing stops, and the one call that stopped it
// answers limit_reached: the frame's Write_trace then tells the user to
// delete the file.
Trace_append Append_trace(const QString& text);
QString Trace_file_path();
QString Trace_flag_path();
// The line as written: "<date time> (<seconds since midnight>) - <text>".
QString Trace_line(const QDateTime& now, const QString& text);
