// A child test process run as the user "nobody" when the tests run as root
// (root may write anywhere, nobody may not), with its temporary folders
// inside the parent's world, so that the parent's clean-up takes them: the
// child ends without removing its own.
//
// Nobody may not enter the folder this program was built in when the clone
// sits in root's home (mode 0700) or in a folder made by mktemp -d: the child
// then runs from a copy of this program in a fresh folder of /tmp that every
// user may enter, removed with this object. Where nobody cannot reach the copy
// or the files the child needs, `unreachable` says why and the test skips.
//
//     testsupport::Child_as_nobody as_nobody(child, env, world, {db});
//     if (!as_nobody.unreachable.isEmpty()) GTEST_SKIP() << as_nobody.unreachable.toStdString();
//     child.start(as_nobody.program, arguments);
#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "tests/support/world.h"

namespace testsupport {

// The first folder on the way to path (path itself when it is a folder) that
// a user other than its owner and group may not pass through; empty when
// there is none.
inline QString Closed_folder_on_the_way(const QString& path) {
    QFileInfo at(path);
    QString folder = at.isDir() ? at.absoluteFilePath() : at.absolutePath();
    while (true) {
        if (!(QFile::permissions(folder) & QFile::ExeOther)) return folder;
        if (QDir(folder).isRoot()) return {};
        folder = QFileInfo(folder).absolutePath();
    }
}

class Child_as_nobody {
public:
    // Prepares child; `reached` are the files and folders of the world the
    // child must reach.
    Child_as_nobody(QProcess& child, QProcessEnvironment env, const World& world, const QStringList& reached = {}) {
        program = QCoreApplication::applicationFilePath();
        const QString child_tmp = world.path(QStringLiteral("child tmp"));
        QDir().mkpath(child_tmp);
        QFile::setPermissions(child_tmp, kOpenToAll | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        env.insert(QStringLiteral("TMPDIR"), child_tmp);
        child.setProcessEnvironment(env);
        if (::geteuid() != 0) return;  // the child is this user, who reaches all of it
        child.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(5);
        });
        if (!Closed_folder_on_the_way(program).isEmpty()) {
            copy_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/zedozada-test-program-XXXXXX"));
            const QString copy = copy_->filePath(QFileInfo(program).fileName());
            if (!copy_->isValid() || !QFile::setPermissions(copy_->path(), kOpenToAll | QFile::WriteOwner) ||
                !QFile::copy(program, copy) || !QFile::setPermissions(copy, kOpenToAll | QFile::WriteOwner)) {
                unreachable = QStringLiteral("the user nobody cannot reach this test program, and no copy of it could "
                                             "be made in /tmp");
                return;
            }
            program = copy;
        }
        const QStringList needed = QStringList(reached) << program << child_tmp;
        for (const QString& path : needed) {
            const QString closed = Closed_folder_on_the_way(path);
            if (!closed.isEmpty()) {
                unreachable = QStringLiteral("the user nobody cannot enter '%1', on the way to '%2'").arg(closed, path);
                return;
            }
        }
    }

    QString program;      // to start: this test program, or a copy of it nobody reaches
    QString unreachable;  // empty when the child can run; otherwise why not

private:
    static constexpr QFile::Permissions kOpenToAll = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    std::unique_ptr<QTemporaryDir> copy_;
};

}  // namespace testsupport
