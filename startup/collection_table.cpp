#include "startup/collection_table.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QVariantList>

#include "platform/dialogs.h"
#include "platform/jet_sql.h"
#include "platform/line_ends.h"
#include "platform/paths.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

struct DefaultSlot {
    int slot;
    const char* name;
    const char* hot_key;
    bool mind_mgt;
};

constexpr DefaultSlot kDefaults[] = {
    {1, "Agenda", "A", false},           {2, "Contacts", "F11", false},
    {3, "File links", "L", false},       {4, "Internet URLs", "I", false},
    {5, "Money", "E", false},            {6, "Journal", "J", false},
    {7, "Books", "B", false},            {8, "Media", "D", false},
    {9, "Glossary", "G", false},         {10, "Encyclopedia", "Y", false},
    {11, "World chrono", "H", true},     {12, "Myself", "M", true},
    {13, "Zedozada chrono", "O", true},  {14, "Persons", "P", true},
    {15, "Favorites", "F", true},        {16, "Wisdom", "W", true},
    {17, "Improvement", "T", true},      {18, "Profession", "N", false},
    {43, "Misc", "S", false},            {44, "Apx", "U", true},
    {45, "All collections", "0", false},
};

constexpr int kFirstSpareSlot = 19;
constexpr int kLastSpareSlot = 42;

// The file as text: UTF-8 when it is valid UTF-8, else the 8-bit code page.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(platform::kErrGeneral, QStringLiteral("Cannot open file ") + path);
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}

bool isCommentLine(const QString& line) {
    if (line.isEmpty()) return true;
    return QStringLiteral(";:.*-=+").contains(line.front());
}

// A damaged file (another program's data, a binary file) may hold thousands
// of lines in error: the first few are told one by one, the rest in one
// message; a line is shown cut to a length a message box can hold.
constexpr int kErrorLinesTold = 5;
constexpr int kErrorLineShown = 300;
// Far more than any rename file: 45 slots of a few dozen characters each.
constexpr qint64 kLargestRenameFile = 16 * 1024 * 1024;

void tellErrorLine(const QString& file, const QString& line) {
    const QString shown = line.size() > kErrorLineShown ? line.left(kErrorLineShown) + QStringLiteral("...") : line;
    platform::msgBox(QStringLiteral("Error in file ") + file + QStringLiteral(": ") + shown, platform::Buttons::Ok,
                     platform::Icon::None, GLB_product_title);
}

// Applies one line of the rename file; false for a line in error.
bool applyRenameLine(const QString& raw) {
    const QString line = raw.trimmed();
    if (isCommentLine(line)) return true;
    static const QString kViewerKey = QStringLiteral("para_image_viewer=");
    if (line.startsWith(kViewerKey, Qt::CaseInsensitive)) {
        if (line.mid(kViewerKey.size()).trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            GLB_image_viewer_hidden = true;
        return true;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return true;
    const QString old_name = line.left(eq).trimmed();
    const QString new_name = line.mid(eq + 1).trimmed();
    int k = Collection_index(old_name);
    if (k == 0) k = Collection_index(new_name);
    // A map name ends its collection at the first ":", so no collection name may hold one.
    if (k == 0 || new_name.contains(QLatin1Char(':'))) return false;
    if (new_name.isEmpty()) {
        GLB_coll_available[k] = false;
        return true;
    }
    GLB_coll_available[k] = true;
    GLB_coll_name[k] = new_name;
    const QString key = Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_visible"));
    if (Get_general_param(key).isEmpty()) Set_general_param(key, QStringLiteral("-1"));
    return true;
}

}  // namespace

QString Collection_param_key(const QString& prefix, int slot, const QString& suffix) {
    return prefix + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')) + suffix;
}

void Set_default_collections() {
    for (int k = 1; k <= kCollectionSlots; ++k) {
        GLB_coll_name[k].clear();
        GLB_coll_hot_key[k].clear();
        GLB_coll_mind_mgt[k] = false;
        GLB_coll_available[k] = false;
    }
    for (const DefaultSlot& d : kDefaults) {
        GLB_coll_name[d.slot] = QString::fromLatin1(d.name);
        GLB_coll_hot_key[d.slot] = QString::fromLatin1(d.hot_key);
        GLB_coll_mind_mgt[d.slot] = d.mind_mgt;
        GLB_coll_available[d.slot] = true;
    }
    for (int k = kFirstSpareSlot; k <= kLastSpareSlot; ++k)
        GLB_coll_name[k] = QStringLiteral("x%1").arg(k - kFirstSpareSlot + 1, 2, 10, QLatin1Char('0'));
}

QString Collection_rename_file(const QString& db_path) {
    const QString name = Name_without_extension(db_path) + QStringLiteral(".dat");
    const QString program = platform::programFolder();
    const QString candidates[] = {
        Parent_dir_of_path(db_path) + QLatin1Char('/') + name,
        program + QLatin1Char('/') + name,
        program + QStringLiteral("/general.dat"),
    };
    for (const QString& c : candidates)
        if (Path_exist(c)) return c;
    return QString();
}

void Load_collection_renames() {
    const QString file = Collection_rename_file(GLB_db_path);
    if (file.isEmpty()) return;
    // Another program's file that happens to have the name (a "data.dat"
    // beside "data.zuk") may be huge: reading it whole would hold the opening
    // up for many seconds and take gigabytes. A rename file holds a few dozen lines.
    if (QFileInfo(file).size() > kLargestRenameFile) {
        platform::msgBox(QStringLiteral("Error in file ") + file +
                             QStringLiteral(": the file is too large to be a collection-rename file and is not read."),
                         platform::Buttons::Ok, platform::Icon::None, GLB_product_title);
        return;
    }
    const QString text = readText(file);
    // Lines end with CR LF; a lone LF or CR ends a line too.
    int errors = 0;
    for (const QString& line : platform::lineFeeds(text).split(QLatin1Char('\n'))) {
        if (applyRenameLine(line)) continue;
        if (++errors <= kErrorLinesTold) tellErrorLine(file, line.trimmed());
    }
    if (errors > kErrorLinesTold)
        platform::msgBox(QStringLiteral("Error in file ") + file + QStringLiteral(": ") +
                             QString::number(errors - kErrorLinesTold) +
                             QStringLiteral(" more lines in error were skipped."),
                         platform::Buttons::Ok, platform::Icon::None, GLB_product_title);
}

void Load_collection_flags() {
    // The first stored value of each of the 135 keys, read in one query.
    QStringList keys;
    for (int k = 1; k <= kCollectionSlots; ++k)
        for (const QString& key : {Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_visible")),
                                   Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_open_as_table")),
                                   Collection_param_key(QStringLiteral("cat"), k, QStringLiteral("_open_as_table"))})
            keys << key;
    const QHash<QString, QString> stored = Get_general_params(keys);
    auto value = [&stored](const QString& key) { return stored.value(key.toLower()); };

    bool any_visible = false;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (GLB_coll_available[k]) {
            const QString v = value(Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_visible")));
            GLB_coll_visible[k] = v.isEmpty() || platform::jetVal(v) != 0;
        } else {
            GLB_coll_visible[k] = false;
        }
        any_visible = any_visible || GLB_coll_visible[k];
    }
    for (int k = 1; k <= kCollectionSlots; ++k) {
        GLB_coll_open_as_map[k] =
            platform::jetVal(value(Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_open_as_table")))) != 0;
        GLB_cat_open_as_map[k] =
            platform::jetVal(value(Collection_param_key(QStringLiteral("cat"), k, QStringLiteral("_open_as_table")))) != 0;
    }
    if (!any_visible) {
        GLB_coll_visible[1] = true;
        Set_general_param(QStringLiteral("coll01_visible"), QStringLiteral("-1"));
    }
}
