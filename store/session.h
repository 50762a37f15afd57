#pragma once
// The database session shared by the whole program, the quoting of values for
// SQL text, and the three key-value stores: general parameters (gen_params),
// map parameters (map_params) and the per-user registry settings.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db.h"

// The session connection; every statement of the program runs on it, except
// the table view's grid and the foreign side of synchronisation.
inline std::unique_ptr<platform::Database> GLB_db;
// Full path of the session's database (also set while one is being chosen).
inline QString GLB_db_path;
// -1 while the session connection is open, else 0.
inline int GLB_db_open = 0;
// The recordset last filled by Open_shared_recordset.
inline std::unique_ptr<platform::Recordset> GLB_rs;
// The database password of the session; kept in memory only.
inline QString GLB_password;
// How many times the session connection was closed: a long run that lets the
// program answer between its steps tells by it that its connection is gone.
inline quint64 GLB_session_closings = 0;

// What the item store has been through: it changes whenever the session's
// connection writes, another connection or program commits to the file, or
// the session's connection is closed or replaced. A window that keeps rows
// it read reads them again when it differs. Rows read inside a transaction
// are never kept so: the transaction may still be undone (an import that
// fails), and a stamp taken then equals no other.
struct ItemStoreStamp {
    const void* connection = nullptr;
    quint64 closings = 0;
    int own_changes = -1;
    qint64 data_version = -1;
    bool settled = false;  // taken on an open connection outside a transaction
    bool operator==(const ItemStoreStamp& o) const {
        return settled && o.settled && connection == o.connection && closings == o.closings &&
               own_changes == o.own_changes && data_version == o.data_version;
    }
};
ItemStoreStamp Read_item_store_stamp();

namespace session_module {
void reset();  // closes the session and clears the variables
}

// Quotes a text for a single-quoted SQL literal: single quotes are doubled.
// With in_like_pattern, a text made only of "?" or only of "*" is put in
// brackets, one pair per character ("???" -> "[?][?][?]"), so that it matches itself.
QString Sql_escape(const QString& text, bool in_like_pattern = false);
// A text made literal inside a LIKE pattern: each pattern character
// ("*", "?", "#", "[") in brackets, quotes doubled.
QString Like_literal(const QString& text);

// First value stored under the key, "" when none. Engine errors pass to the caller.
QString Get_general_param(const QString& key);
// The first stored value of each of the keys, in one query, by key in lower
// case (keys without a row are missing). Engine errors pass to the caller.
QHash<QString, QString> Get_general_params(const QStringList& keys);
// The same, read on the connection db.
QHash<QString, QString> General_params_of(platform::Database& db, const QStringList& keys);
// Stores the value unless the session is closed. A value equal to the stored
// one ignoring case is not written; a file path ("/..." or "~/...") is
// compared exactly.
void Set_general_param(const QString& key, const QString& value);

QString Get_map_param(const QString& colcat, const QString& param);
// Never raises: a failing step is skipped.
void Set_map_param(const QString& colcat, const QString& param, const QString& value);
// Deletes every row of the key. Never raises.
void Delete_map_param(const QString& colcat, const QString& param);

// Opens the SQL text on the session into GLB_rs (the previous one is released)
// and returns the number of rows; GLB_rs stands on the first row.
qint64 Open_shared_recordset(const QString& sql);

// Registry settings (section "general"). A settings file that cannot be
// written raises; the frame's Remember_in_registro tells the user.
void Scrivi_parametro_in_registro(const QString& key, const QString& value);
QString Parametro_da_registro(const QString& key);

// Opens the session on the file with its password (plain when empty), or
// makes an open connection the session's: the page cache of the connection
// the user works through, and its writes allowed (GLB_db_open). A session
// still open is closed first. Engine errors pass to the caller, with no
// session open; GLB_db_path is the caller's.
void Open_session(const QString& path, const QString& password = {});
void Open_session(std::unique_ptr<platform::Database> db);

// Closes GLB_rs and the session connection; what holds a read of its own on
// the file (a listener) ends it first.
void Close_session();
// Adds a listener that Close_session calls, in the order added, before the
// connection closes. Listeners stay for the whole run.
void On_session_closing(void (*listener)());
