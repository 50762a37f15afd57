#include "notes/navigation_rules.h"
#include "notes/note_rules.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <deque>
#include <unordered_set>
#include <sys/stat.h>

QStringList Map_list_entries(const QList<Map_pair>& pairs, bool filter_on, const QString& filter) {
    QStringList out;
    out.reserve(pairs.size());
    for (const Map_pair& p : pairs) {
        if (p.cat.startsWith(QLatin1String("> "), Qt::CaseInsensitive)) continue;
        if (filter_on && !p.cat.contains(filter, Qt::CaseInsensitive) &&
            !p.collection.contains(filter, Qt::CaseInsensitive))
            continue;
        out << p.collection + QStringLiteral(": ") + p.cat;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QString Map_list_caption(int count) {
    return QStringLiteral("Maps - (found: %1)").arg(count);
}

namespace {
void addOnce(QStringList& list, QSet<QString>& seen, const QString& text) {
    const QString key = text.toLower();
    if (seen.contains(key)) return;
    seen.insert(key);
    list << text;
}
}  // namespace

QStringList Chooser_category_entries(const QStringList& cats) {
    QStringList out{QString()};
    QSet<QString> seen;
    for (const QString& c : cats) {
        const QString s = c.trimmed();
        if (!s.isEmpty()) addOnce(out, seen, s);
    }
    return out;
}

QStringList Create_map_category_entries(const QStringList& cats) {
    QStringList out{QString()};
    QSet<QString> seen;
    for (const QString& c : cats) {
        QString s = c.trimmed();
        while (!s.isEmpty()) {
            const int comma = s.indexOf(QLatin1Char(','));
            if (comma < 0) {
                addOnce(out, seen, s);
                break;
            }
            const QString part = s.left(comma).trimmed();
            if (!part.isEmpty()) addOnce(out, seen, part);
            s = s.mid(comma + 1).trimmed();
        }
    }
    return out;
}

QString Pad_export_text(const QDateTime& now, const QString& text) {
    return QString(25, QLatin1Char(' ')) + now.toString(QStringLiteral("dd/MM/yy hh:mm")) + QStringLiteral("\r\n") +
           Text_for_store(text) + QStringLiteral("\r\n");
}

QString File_search_status(int directories, int files, int found) {
    return QStringLiteral("directories searched: %1  --  files searched: %2  --  files or directories found: %3 ")
        .arg(directories)
        .arg(files)
        .arg(found);
}

QString File_search_question(const QString& search, const QString& start) {
    QString q = QStringLiteral("All files ");
    if (!search.trimmed().isEmpty())
        q += QStringLiteral("whose names contain the string \"") + search + QStringLiteral("\" which are ");
    q += QStringLiteral(" in directory \"") + start + QStringLiteral("\" and all subdirectories will be searched. Proceed?");
    return q;
}

bool Is_internet_link_file(const QString& path) {
    const QString tail = path.right(4);
    return tail.compare(QLatin1String(".url"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0;
}

bool Walk_file_search(const QString& start, const QString& search, bool include_dir_names,
                      const std::function<void(const QString& found)>& add,
                      const std::function<bool(const File_search_counts&)>& step, File_search_counts& counts) {
    struct Node_id {
        dev_t dev;
        ino_t ino;
        bool operator==(const Node_id& o) const { return dev == o.dev && ino == o.ino; }
    };
    struct Node_hash {
        size_t operator()(const Node_id& n) const { return std::hash<quint64>()(quint64(n.dev) * 1000003u ^ quint64(n.ino)); }
    };
    std::unordered_set<Node_id, Node_hash> seen;
    auto firstVisit = [&](const QString& dir) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0) return false;
        return seen.insert(Node_id{st.st_dev, st.st_ino}).second;
    };
    std::deque<QString> queue;
    QString root = start;
    if (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
    queue.push_back(root);
    while (!queue.empty()) {
        const QString d = queue.front();
        queue.pop_front();
        if (!firstVisit(d)) continue;
        const QString shown = d == QLatin1String("/") ? d : d + QLatin1Char('/');
        if (d.contains(search, Qt::CaseInsensitive)) add(shown);
        ++counts.directories;
        if (!QFileInfo(d).isReadable()) {
            ++counts.unreadable;
            if (!step(counts)) return false;
            continue;
        }
        QDirIterator it(d, QDir::AllEntries | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            ++counts.files;
            const QString full = shown + it.fileName();
            if (info.isDir()) {
                queue.push_back(full);
            } else if (include_dir_names ? full.contains(search, Qt::CaseInsensitive)
                                         : it.fileName().contains(search, Qt::CaseInsensitive)) {
                add(full);
            }
            if (!step(counts)) return false;
        }
        if (!step(counts)) return false;
    }
    return true;
}
