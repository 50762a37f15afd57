#include "tests/fuzz/fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/services.h"
#include "tests/support/world.h"

namespace fuzz {
namespace {

std::vector<Target>& registry() {
    static std::vector<Target> all;
    return all;
}

// Dialogs that answer every message with OK and every question with nothing,
// keeping no record: a fuzz run shows millions of them.
class QuietDialogs : public testsupport::FakeDialogs {
public:
    platform::Answer message(const platform::MessageBox&) override { return platform::Answer::Ok; }
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
};

}  // namespace

int registerTarget(const char* name, Entry entry) {
    registry().push_back({name, entry});
    return 0;
}

std::vector<Target> targets() {
    std::vector<Target> out = registry();
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return QLatin1String(a.name) < QLatin1String(b.name); });
    return out;
}

QString text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QStringList parts(const uint8_t* data, size_t size, int n) {
    QStringList out = text(data, size).split(QLatin1Char('\n'));
    while (out.size() > n) {
        out[n - 1] += QLatin1Char('\n') + out[n];
        out.removeAt(n);
    }
    while (out.size() < n) out << QString();
    return out;
}

testsupport::World& world() {
    static int argc = 1;
    static char name[] = "zedozada_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // kept to the end of the program
    static testsupport::World* w = [] {
        auto* made = new testsupport::World;
        made->dialogs = std::make_shared<QuietDialogs>();
        platform::Services s;
        s.dialogs = made->dialogs;
        s.shell = made->shell;
        s.sound = made->sound;
        s.clock = made->clock;
        s.screen = made->screen;
        s.settings = made->settings;
        platform::install(s);
        // The world lives as long as the program (a fuzzer never returns to
        // tear it down); its folder goes when the program ends.
        std::atexit([] {
            if (w) testsupport::removeFolder(w->root());
        });
        return made;
    }();
    return *w;
}

QString workFolder() {
    const QString folder = world().path(QStringLiteral("fuzz"));
    QDir().mkpath(folder);
    return folder;
}

void fail(const char* target, const QString& what) {
    std::fprintf(stderr, "fuzz target %s: %s\n", target, qPrintable(what));
    std::abort();
}

}  // namespace fuzz
