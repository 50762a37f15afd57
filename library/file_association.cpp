/*
 * Finds which program the desktop starts for an extension and, if the user agrees, puts this one
 * in its place. Offer_association drives both halves: Find_associated_program goes from extension
 * to MIME type to .desktop file to the program on its Exec line, and Register_association writes
 * the files and sets the defaults. Both reach the xdg tools through run(), which blocks until the
 * tool ends or its time is up. execProgram undoes the quoting done by execArgument and
 * desktopValue, so a registered path compares equal later.
 */
#include "library/file_association.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/dialogs.h"
#include "platform/module_state.h"

namespace file_association_module {
void reset() { GLB_association_runner = nullptr; }
}  // namespace file_association_module
static const platform::ModuleReset fileAssociationReset{&file_association_module::reset};

namespace {

// A replacement runner, when set, takes the whole call. Otherwise the tool gets 5 seconds to start
// and 20 to finish, and success needs a normal exit with code 0. Output is returned even on
// failure, so callers have to look at *ok.
QString run(const QString& program, const QStringList& args, bool* ok) {
    if (GLB_association_runner) return GLB_association_runner(program, args, ok);
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    bool good = p.waitForStarted(5000) && p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
                p.exitCode() == 0;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        good = false;
    }
    if (ok) *ok = good;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString envFolder(const char* name, const QString& fallback) {
    const QString v = QFile::decodeName(qgetenv(name));
    return v.isEmpty() ? fallback : v;
}

// Writes a text file beside the target and renames it over; false on failure.
bool writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    // QSaveFile replaces the target at commit(); a short write skips that, and the old file stays
    // as it was.
    return f.write(bytes) == bytes.size() && f.commit();
}

// A desktop-entry string value: "\" doubled, line breaks escaped.
QString desktopValue(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

// One argument of an Exec line, quoted by the desktop-entry rules.
QString execArgument(const QString& arg) {
    QString quoted;
    // Turns /opt/a$b into "/opt/a\$b"; desktopValue then doubles the backslash, as the result is
    // also a string value. "%" is doubled because a single one starts a field code such as %f.
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The first argument of an Exec line as the desktop reads it: the escapes of
// a string value first ("\\" for "\", "\s", "\n", "\t", "\r"), then the
// argument's double quotes with their "\" escapes, then "%%" for "%".
QString execProgram(const QString& exec) {
    // Escapes are undone in the reverse order of writing: "/opt/a\\$b" becomes "/opt/a\$b" in this
    // loop and /opt/a$b in the quoted branch below.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c != QLatin1Char('\\') || i + 1 == exec.size()) {
            value += c;
            continue;
        }
        const QChar n = exec.at(++i);
        if (n == QLatin1Char('s')) value += QLatin1Char(' ');
        else if (n == QLatin1Char('n')) value += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) value += QLatin1Char('\t');
        else if (n == QLatin1Char('r')) value += QLatin1Char('\r');
        else if (n == QLatin1Char('\\')) value += n;
        else value += QString(c) + n;  // no escape of a string: the quotes' own, kept for them
    }
    const QString e = value.trimmed();
    QString out;
    if (e.startsWith(QLatin1Char('"'))) {
        // Stops at the closing quote, so what follows, such as %f, is dropped.
        for (int i = 1; i < e.size() && e.at(i) != QLatin1Char('"'); ++i) {
            if (e.at(i) == QLatin1Char('\\') && i + 1 < e.size()) ++i;
            out += e.at(i);
        }
    } else {
        out = e.section(QLatin1Char(' '), 0, 0);
    }
    return out.replace(QLatin1String("%%"), QLatin1String("%"));
}

// Mime_type_of_extension picks these by index, and Mime_package_text spells out the same names; a
// change here has to be made there too.
const QStringList kOwnTypes = {QStringLiteral("application/x-zedozada-slide-show"),
                               QStringLiteral("application/x-zedozada-thumbnails")};

}  // namespace

QString User_data_folder() {
    return envFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString Program_path() {
    return QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
}

QString Mime_type_of_extension(const QString& extension) {
    QString x = extension.toLower();
    if (x.startsWith(QLatin1Char('.'))) x.remove(0, 1);
    if (x == QLatin1String("jpg") || x == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (x == QLatin1String("gif")) return QStringLiteral("image/gif");
    if (x == QLatin1String("bmp")) return QStringLiteral("image/bmp");
    if (x == QLatin1String("ssf")) return kOwnTypes.at(0);
    if (x == QLatin1String("tnf")) return kOwnTypes.at(1);
    return {};
}

void Unique_temp_file_name(const QString& extension, QString& folder, QString& name) {
    const QString dotted = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    folder = envFolder("TEMP", envFolder("TMPDIR", QStringLiteral("/tmp")));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    for (qint64 n = 0;; ++n) {
        name = QStringLiteral("tmp") + QString::number(n) + dotted;
        // exists() follows links and is false for a broken one, so isSymLink() is asked as well.
        if (!QFileInfo::exists(folder + name) && !QFileInfo(folder + name).isSymLink()) return;
    }
}

// Returns an empty string wherever the chain breaks: no MIME type, no default, or no .desktop file
// that opens.
QString Find_associated_program(const QString& extension) {
    QString folder, name;
    Unique_temp_file_name(extension, folder, name);
    // The probe: an empty file of the extension, asked for its type while it exists.
    QString mime;
    {
        QFile probe(folder + name);
        // NewOnly fails if the name was taken since it was chosen, so no existing file is
        // overwritten or removed; the extension then decides the type.
        if (probe.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            probe.close();
            bool ok = false;
            const QString found = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), folder + name}, &ok);
            QFile::remove(folder + name);
            // An empty file may be typed by its contents ("inode/x-empty"): the extension decides then.
            if (ok && found.contains(QLatin1Char('/')) && !found.startsWith(QLatin1String("inode/")) &&
                !found.contains(QLatin1String("zerosize")) && !found.startsWith(QLatin1String("text/plain")))
                mime = found.section(QLatin1Char(';'), 0, 0).trimmed();
        }
    }
    if (mime.isEmpty()) mime = Mime_type_of_extension(extension);
    if (mime.isEmpty()) return {};
    bool ok = false;
    const QString desktop = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime}, &ok);
    if (!ok || desktop.isEmpty()) return {};
    // The user's folder comes first, so an entry there wins over a system one of the same name.
    QStringList dirs{User_data_folder()};
    for (const QString& d : envFolder("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d;
    for (const QString& d : dirs) {
        QFile f(d + QStringLiteral("/applications/") + desktop.section(QLatin1Char(';'), 0, 0));
        // The first folder where the file opens settles the answer: its first Exec= line is used,
        // and without one the result is empty, with no look at later folders.
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("Exec="))) continue;
            QString program = execProgram(line.mid(5));
            if (!program.isEmpty() && !program.startsWith(QLatin1Char('/'))) {
                // A bare name such as viewer is looked up on PATH, to give a full path that can be
                // compared with Program_path(); if it is not found it stays bare.
                const QString onPath = QStandardPaths::findExecutable(program);
                if (!onPath.isEmpty()) program = onPath;
            }
            return program;
        }
        return {};
    }
    return {};
}

// The path is quoted as an argument first and escaped as a string value second. The %f stands
// outside the quotes, where the desktop puts the opened file.
QString Desktop_file_text(const QString& program_path) {
    QStringList types{QStringLiteral("image/jpeg"), QStringLiteral("image/gif"), QStringLiteral("image/bmp")};
    types << kOwnTypes;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Veltrano Zedozada\n"
                          "Comment=Pictures, slide shows and thumbnail sheets\n") +
           QStringLiteral("Exec=") + desktopValue(execArgument(program_path)) + QStringLiteral(" %f\n") +
           QStringLiteral("MimeType=") + types.join(QLatin1Char(';')) + QStringLiteral(";\n") +
           QStringLiteral("Terminal=false\nNoDisplay=true\n");
}

QString Mime_package_text() {
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-zedozada-slide-show\">\n"
        "    <comment>Slide show file</comment>\n"
        "    <glob pattern=\"*.ssf\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-zedozada-thumbnails\">\n"
        "    <comment>Thumbnail file</comment>\n"
        "    <glob pattern=\"*.tnf\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

void Register_association(const QString& dotted_extension, const QString& type_name, const QString& program_path) {
    Q_UNUSED(type_name);
    const QString data = User_data_folder();
    const QString desktop = QString::fromLatin1(kDesktopFileName);
    writeFile(data + QStringLiteral("/applications/") + desktop, Desktop_file_text(program_path));
    // The program's own types have to be in the database before defaults are set for them below;
    // it is not rebuilt when the package could not be written.
    if (writeFile(data + QStringLiteral("/mime/packages/zedozada.xml"), Mime_package_text())) {
        bool ok = false;
        run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")}, &ok);
    }
    QStringList types;
    const QString mime = Mime_type_of_extension(dotted_extension);
    if (!mime.isEmpty()) types << mime;
    types << kOwnTypes;
    // For .jpg this makes three calls: image/jpeg and the two own types. An extension with no
    // known type still gets the own two.
    for (const QString& t : types) {
        bool ok = false;
        run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktop, t}, &ok);
    }
}

// Takes the extension without its dot, as one is put in front for the registration. When no
// associated program is found, the empty path differs from this program's, so the question is
// asked then too.
void Offer_association(const QString& extension) {
    const QString p = Program_path();
    const QString a = Find_associated_program(extension);
    if (p.compare(a, Qt::CaseInsensitive) == 0) return;
    if (platform::msgBox(QStringLiteral("This program is not the default program to open '") + extension +
                             QStringLiteral("' files. Do you want to associate it with '") + extension +
                             QStringLiteral("' files?"),
                         platform::Buttons::YesNo, platform::Icon::Question) == platform::Answer::Yes)
        Register_association(QLatin1Char('.') + extension, extension + QStringLiteral(" file"), p);
}
