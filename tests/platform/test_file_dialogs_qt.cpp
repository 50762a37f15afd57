// The real file dialogs, answered with keys as a user would: the dialog that
// links an item to a file takes a new name as well as an existing file; the
// plain Open dialog refuses a name that does not exist.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "tests/support/world.h"

using namespace platform;

TEST(QtFileDialogs, TheLinkDialogTakesANewNameAndTheOpenDialogOnlyAFileThatExists) {
    testsupport::World w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile existing(dir.filePath(QStringLiteral("old notes.txt")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* what;
        const char* typed;
        bool new_allowed;
        bool accepted;
    } cases[] = {
        {"link: a new name", "new notes.txt", true, true},
        {"link: an existing file", "old notes.txt", true, true},
        {"open: a new name", "new notes.txt", false, false},
        {"open: an existing file", "old notes.txt", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool open_enabled = false;
        bool refused = false;
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!edit || !buttons) {
                ADD_FAILURE() << "not Qt's own file dialog";
                dialog->reject();
                return;
            }
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            open_enabled = open && open->isEnabled();
            // Qt's dialog answers a name it refuses with a message of its own.
            auto* refusal = new QTimer;
            refusal->setInterval(10);
            QObject::connect(refusal, &QTimer::timeout, [&, refusal] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                refusal->stop();
                refusal->deleteLater();
                refused = true;
                box->accept();
            });
            refusal->start();
            QTest::keyClick(edit, Qt::Key_Return);
            if (!refused) refusal->deleteLater();
            // A name the dialog refused leaves it up: the user gives up.
            if (dialog->isVisible()) dialog->reject();
        });
        timer->start();
        const QString filter = QStringLiteral("All files (*.*)");
        const QString chosen = c.new_allowed ? QtDialogs().openOrNewFile(QStringLiteral("Link to a file"), dir.path(), filter)
                                             : QtDialogs().openFile(QStringLiteral("Open"), dir.path(), filter);
        EXPECT_EQ(open_enabled, c.accepted);
        EXPECT_EQ(refused, !c.accepted);
        EXPECT_EQ(QDir::cleanPath(chosen),
                  c.accepted ? QDir::cleanPath(dir.filePath(QString::fromUtf8(c.typed))) : QString());
    }
    // Nothing is made by choosing a new name: the caller makes the file.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new notes.txt"))));
}
