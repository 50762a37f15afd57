#pragma once
// The commands of the general menu that act on the database file as a whole:
// rename it, save a copy of it, give it a new password. ("Change database "
// is the database switch of startup/shutdown.h.)
//
// None of them ends the program on an error, and none leaves the user
// without one whole copy of the database:
//  - Rename closes the views, the main window and the session, renames the
//    file (and its collection-rename file "<name>.dat" beside it) and hands
//    over to the database switch, which opens the new name without a file
//    dialog. A file that another program holds is not renamed; on any
//    failure the switch reopens the database under its old name.
//  - Save as writes a copy through the engine (same key) beside the chosen
//    file, checks it, then renames it into place; the open database stays
//    open.
//  - The new password is set only after a backup ("<db>.old", the older
//    backups rotating), with the program's other connections closed (the
//    table windows); on failure the database is reopened with the key that
//    works and the user is told. A password given to a plain database never
//    leaves it protected beside a plain copy: the backups under the password
//    are written first under working names and take their places (the
//    plain ones going) only once the database's protected copy is written
//    and checked, just before it takes the database's place. What the message says follows the key the
//    file opens with: a change whose check afterwards failed, but which left
//    the file under the new password, is told as the change it is. A password added or changed protects every
//    backup too: the new backup is written under it, the older ones are
//    written again under it or, when the old password does not open them,
//    removed; the message says which. No copy without it is written.

#include <QByteArray>
#include <QString>
#include <functional>

// "Rename database".
void Rename_database();
// "Save database as...".
void Save_database_as();
// "Change database password".
void Change_database_password();

// The checks of the rename's answer: "" when the name can be taken, else the
// message that asks again.
QString Rename_refusal(const QString& db_path, const QString& new_name);

// Installs the three commands into the general menu.
void Install_database_commands();

namespace database_commands_module {
// The engine's change of the closed file's password (from, to, the new key's
// salt, what runs before a new copy takes the file's place); empty:
// platform::Database::changePassword. Tests put a stand-in here.
inline std::function<void(const QString& path, const QString& old_password, const QString& new_password,
                          const QByteArray& salt, const std::function<void()>& before_replace)>
    change_password;
void reset();
}  // namespace database_commands_module
