// The program's launcher: it reads the command line and begins the
// compaction of the database the opening is expected to open, then loads
// the windowed program (program.h), whose libraries take tens of
// milliseconds to load, while the copy is written.
#include <dlfcn.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/program.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "startup/command_line.h"
#include "startup/head_start.h"

namespace {

// The module beside the launcher's own file.
QByteArray programModule() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const QByteArray folder = n > 0 ? QFileInfo(QFile::decodeName(QByteArray(self, static_cast<int>(n))))
                                          .absolutePath()
                                          .toLocal8Bit()
                                    : QByteArray(".");
    return folder + "/" + ZEDOZADA_PROGRAM_MODULE;
}

}  // namespace

int main(int argc, char** argv) {
    // Local dates are converted for every line and date the views show:
    // without TZ the C library reads /etc/localtime again at each conversion.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    // The program places its own windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The arguments as the system gives them: file names are bytes.
    QByteArrayList args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    QString unreadable_name;
    const QString command_line = Command_line_of(args, unreadable_name);
    // Before the first database is opened in the process.
    platform::Database::prepareEngineMemory();
    try {
        // The compaction of the database the opening is expected to open
        // begins now, beside the loading of the windowed program, Qt's start
        // and the first windows.
        const platform::Settings settings(platform::Settings::defaultFile());
        Begin_head_start(Expected_database(command_line, QDir::currentPath(),
                                           settings.value(QStringLiteral("last_db_file")),
                                           settings.value(QStringLiteral("skip_login"))),
                         {}, false);
    } catch (const std::exception&) {
        // Settings that cannot be read: the opening says so, and does it all.
    }
    const QByteArray module = programModule();
    void* handle = ::dlopen(module.constData(), RTLD_LAZY | RTLD_LOCAL);
    auto* run = handle ? reinterpret_cast<Program_main*>(::dlsym(handle, "zedozada_program_main")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "zedozada: the program cannot be loaded from %s: %s\n", module.constData(), ::dlerror());
        End_head_start();
        return 1;
    }
    return run(argc, argv, command_line, unreadable_name);
}
