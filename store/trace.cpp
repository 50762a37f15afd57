#include "store/trace.h"

#include "platform/module_state.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace trace_module {
void reset() {
    GLB_trace = false;
}
}  // namespace trace_module
static const platform::ModuleReset traceReset{&trace_module::reset};

namespace {
constexpr qint64 kTraceLimit = 100000;
}

QString Trace_file_path() {
    return platform::programFolder() + QStringLiteral("/trace.txt");
}

QString Trace_flag_path() {
    return platform::programFolder() + QStringLiteral("/trace.flg");
}

QString Trace_line(const QDateTime& now, const QString& text) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString stamp = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() != QTime(0, 0, 0)) stamp += QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    const double seconds = now.time().msecsSinceStartOfDay() / 1000.0;
    return stamp + QStringLiteral(" (") + locale.toString(seconds, 'f', 2) + QStringLiteral(") - ") + text;
}

void Write_trace(const QString& text) {
    if (!GLB_trace) return;
    try {
        const QString path = Trace_file_path();
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
        if (file.size() >= kTraceLimit) {
            file.close();
            GLB_trace = false;
            platform::msgBox(QStringLiteral("Trace file too large. Please delete it (") + path + QLatin1Char(')'));
            return;
        }
        file.write((Trace_line(platform::now(), text) + QLatin1Char('\n')).toUtf8());
    } catch (...) {
        // Tracing must never disturb the caller.
    }
}
