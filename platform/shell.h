#pragma once
// Opening files, folders and addresses with the desktop, and starting
// programs. Never through a shell string: always an argument list.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // A file or folder with the desktop's opener. false when it could not be started.
    virtual bool openPath(const QString& path) = 0;
    // An address with a scheme (https:, mailto:, tel:, file:).
    virtual bool openUrl(const QUrl& url) = 0;
    // A program with its arguments, detached.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Whether the desktop has a handler for a scheme such as "tel".
    virtual bool hasHandlerFor(const QString& scheme) = 0;
};

// Opens through the desktop's opener, xdg-open, with one argument: the
// encoded address (a file as a "file://" address of its absolute path). When the opener reports a failure
// (the file cannot be read, no program opens it, the program failed) soon
// after, the user is told.
class DesktopShell : public Shell {
public:
    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool hasHandlerFor(const QString& scheme) override;
};

}  // namespace platform
