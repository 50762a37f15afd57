// A child test process run as the user "nobody" when the tests run as root
// (root may write anywhere, nobody may not), with its temporary folders
// inside the parent's world, so that the parent's clean-up takes them: the
// child ends without removing its own.
#pragma once
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <unistd.h>

#include "tests/support/world.h"

namespace testsupport {

inline void Run_as_nobody(QProcess& child, QProcessEnvironment env, const World& world) {
    const QString child_tmp = world.path(QStringLiteral("child tmp"));
    QDir().mkpath(child_tmp);
    QFile::setPermissions(child_tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                         QFile::ExeOther);
    env.insert(QStringLiteral("TMPDIR"), child_tmp);
    child.setProcessEnvironment(env);
    if (::geteuid() == 0)
        child.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(5);
        });
}

}  // namespace testsupport
