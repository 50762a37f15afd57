// A synchronisation killed at random moments, between and inside the writes
// of its answers: afterwards both files are whole, and every answer given
// before the last question asked is in its database (the one being stored
// at the kill may be there or not, never half).
//
// The killed runs start this program again as a child (SyncKillChild.Run),
// which opens the local database as the program does, answers Yes to every
// question and says "asked N" before each answer. ZEDOZADA_FAULT_KILLS sets
// the number of kills (default 3).
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cstring>

#include "exchange/registration.h"
#include "exchange/sync_window.h"
#include "tests/support/main_window_world.h"

using testsupport::ItemRow;
using testsupport::MainWindowWorld;

namespace {

constexpr int kEachSide = 40;

void say(const QByteArray& text) {
    const ssize_t n = ::write(1, text.constData(), static_cast<size_t>(text.size()));
    (void)n;
}

// Yes to every question, OK to every message; each question is announced first.
class YesToAll : public platform::Dialogs {
public:
    int asked = 0;
    platform::Answer message(const platform::MessageBox& box) override {
        if (box.buttons != platform::Buttons::YesNoCancel) return platform::Answer::Ok;
        say("asked " + QByteArray::number(++asked) + "\n");
        return platform::Answer::Yes;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

class SyncKillChild : public MainWindowWorld {};

TEST_F(SyncKillChild, Run) {
    const QString local = qEnvironmentVariable("ZEDOZADA_SYNC_LOCAL");
    if (local.isEmpty()) GTEST_SKIP() << "run by the SyncKills test";
    Register_exchange();
    open(local);
    Run_menu_entry(QStringLiteral("m_synchronize2"));
    auto* w = dynamic_cast<f_sync*>(Single_view(ViewKind::Sync));
    ASSERT_NE(w, nullptr);
    platform::services().dialogs = std::make_shared<YesToAll>();
    say("go\n");
    w->Esegui();
    say("done\n");
    std::_Exit(0);
}

class SyncKills : public MainWindowWorld {
protected:
    // Starts the child; with kill_after_ms >= 0 kills it that long after its
    // "go". Returns its output; run_ms gets the time from "go" to its end.
    QByteArray runChild(const QString& local, int kill_after_ms, qint64& run_ms) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_SYNC_LOCAL"), local);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SyncKillChild.Run")});
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("go\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QElapsedTimer run;
        run.start();
        if (kill_after_ms >= 0) {
            QThread::usleep(static_cast<unsigned long>(kill_after_ms) * 1000);
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        child.waitForFinished(60000);
        run_ms = run.elapsed();
        return out + child.readAllStandardOutput();
    }
    static int lastAsked(const QByteArray& out) {
        int last = 0;
        const QRegularExpression asked(QStringLiteral("asked (\\d+)"));
        for (auto it = asked.globalMatch(QString::fromLatin1(out)); it.hasNext();) last = it.next().captured(1).toInt();
        return last;
    }
    // Items added to the file; -1 when it is not whole or an added item is not whole.
    static qint64 gained(const QString& path, const char* prefix) {
        auto db = platform::Database::open(path);
        if (db->integrityCheck() != QLatin1String("ok")) return -1;
        auto rs = db->openRecordset(QStringLiteral("select * from repos where item_title like ?"),
                                    {QString::fromLatin1(prefix) + QLatin1Char('*')});
        qint64 n = 0;
        for (; !rs->eof(); rs->moveNext(), ++n)
            if (rs->text(QStringLiteral("item_content")) != QStringLiteral("content of ") + rs->text(QStringLiteral("item_title")))
                return -1;
        return n;
    }
    std::vector<ItemRow> items(const char* prefix) {
        std::vector<ItemRow> rows;
        for (int i = 0; i < kEachSide; ++i) {
            const QString title = QString::fromLatin1(prefix) + QString::number(i);
            rows.push_back({.collection = "Agenda", .cat = "Work", .title = title, .content = "content of " + title});
        }
        return rows;
    }
};

TEST_F(SyncKills, EveryAnswerBeforeTheKillIsStoredWholeInItsDatabase) {
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("ZEDOZADA_FAULT_KILLS", &ok);
    QRandomGenerator random(20261215);
    qint64 duration_ms = 0;
    for (int k = -1; k < (ok && kills > 0 ? kills : 3); ++k) {
        SCOPED_TRACE(QStringLiteral("kill %1").arg(k).toStdString());
        const QString sub = QStringLiteral("run%1/").arg(k + 1);
        QDir().mkpath(world.path(sub));
        const QString foreign = world.makeItemStore(sub + QStringLiteral("foreign.zuk"), items("foreign "));
        const QString local = world.makeItemStore(sub + QStringLiteral("local.zuk"), items("local "));
        {
            auto db = platform::Database::open(local);
            for (const auto& [key, value] : Params{{"sync_foreign_database", foreign},
                                                   {"date_last_cleanup", "2026/03/01"},
                                                   {"coll01_sync", "1"}})
                db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {key, value});
        }
        const int kill_after =
            k < 0 ? -1 : static_cast<int>(random.bounded(static_cast<quint32>(std::max<qint64>(duration_ms, 1))));
        qint64 run_ms = 0;
        const QByteArray out = runChild(local, kill_after, run_ms);
        const bool finished = out.contains("done\n");
        const int asked = lastAsked(out);
        const qint64 imported = gained(local, "foreign "), exported = gained(foreign, "local ");
        ASSERT_GE(imported, 0) << "the local file or an imported item is not whole";
        ASSERT_GE(exported, 0) << "the foreign file or an exported item is not whole";
        if (k < 0) {
            duration_ms = run_ms;
            ASSERT_TRUE(finished) << out.toStdString();
            EXPECT_EQ(asked, 2 * kEachSide);
            EXPECT_EQ(imported, kEachSide);
            EXPECT_EQ(exported, kEachSide);
            continue;
        }
        // The imports come first, then the exports.
        if (exported > 0) { EXPECT_EQ(imported, kEachSide); }
        EXPECT_GE(imported + exported, asked - 1) << "answers given before the kill were lost";
        EXPECT_LE(imported + exported, finished ? 2 * kEachSide : asked);
    }
}

}  // namespace
