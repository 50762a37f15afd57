/*
 * Decodes the raw arguments into one text and, from such a text, settles which file it names and
 * which database will open; nothing is kept between calls.
 */
#include "startup/command_line.h"

#include <QDir>
#include <QStringDecoder>

#include "startup/database_file.h"
#include "store/utilities.h"

CommandLineFile Absolute_command_line(const QString& text, const QString& starting_folder) {
    if (text.trimmed().isEmpty()) return {text, QString()};
    const QDir start(starting_folder);
    const auto absolute = [&start](const QString& p) { return QDir::cleanPath(start.absoluteFilePath(p)); };
    const QString whole = absolute(text);
    const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
    // A file whose own name holds "|" wins over the split. Otherwise, from "/home", "a.zuk|x"
    // gives the text "/home/a.zuk|x" and the path "/home/a.zuk".
    if (bar < 0 || Path_exist(whole)) return {whole, whole};
    const QString path = text.left(bar).trimmed();
    // With nothing before the bar, absolute() would name the starting folder itself.
    if (path.isEmpty()) return {text, QString()};
    return {absolute(path) + text.mid(bar), absolute(path)};
}

QString Command_line_of(const QByteArrayList& arguments, QString& unreadable_name) {
    unreadable_name.clear();
    const QByteArray joined = arguments.join(' ');
    // Stateless, so a character cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(joined);
    if (!utf8.hasError()) return text;
    unreadable_name = text;
    return {};
}

QString Expected_database(const QString& command_line, const QString& starting_folder,
                          const QString& last_db_file, const QString& skip_login) {
    if (skip_login.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) return {};
    QString text = command_line;
    // Before the path is made absolute: a leading quote would make "/a" look relative.
    Strip_quotes(text);
    const QString named = Database_on_command_line(Absolute_command_line(text, starting_folder).text);
    if (Name_exists(named)) return Database_file_of(named);
    return Name_exists(last_db_file) ? Database_file_of(last_db_file) : QString();
}
