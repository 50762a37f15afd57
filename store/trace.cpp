#include "store/trace.h"

#include "platform/module_state.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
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
    // The date as the locale writes it, formatted once a day: a trace line
    // comes at each change of every random item window.
    thread_local QDate day;
    thread_local QLocale day_locale;
    thread_local QString day_text;
    if (now.date() != day || locale != day_locale) {
        day = now.date();
        day_locale = locale;
        day_text = locale.toString(day, QLocale::ShortFormat);
    }
    QString stamp = day_text;
    if (now.time() != QTime(0, 0, 0)) stamp += QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    const double seconds = now.time().msecsSinceStartOfDay() / 1000.0;
    return stamp + QStringLiteral(" (") + locale.toString(seconds, 'f', 2) + QStringLiteral(") - ") + text;
}

Trace_append Append_trace(const QString& text) {
    if (!GLB_trace) return Trace_append::done;
    try {
        const QString path = Trace_file_path();
        // Opened without waiting (a named pipe that nobody reads would hold
        // the program up) and written only when it is a plain file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                              0666);
        if (fd < 0) return Trace_append::done;
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Trace_append::done;
        if (st.st_size >= kTraceLimit) {
            GLB_trace = false;
            return Trace_append::limit_reached;
        }
        const QByteArray line = (Trace_line(platform::now(), text) + QLatin1Char('\n')).toUtf8();
        qsizetype written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += n;
        }
        if (written > 0 && written < line.size()) {
            // The disk filled up within the line: the part that fitted goes,
            // so the file never ends in half a line.
            if (::fstat(fd, &st) == 0 && st.st_size >= written) {
                if (::ftruncate(fd, st.st_size - written) != 0) {
                    // Nothing more can be done; the caller goes on.
                }
            }
        }
    } catch (...) {
        // Tracing must never disturb the caller.
    }
    return Trace_append::done;
}
