#pragma once
// Another program writing to the database: it holds the file's write lock
// (a transaction under way) while it lives, and the program's own connection
// waits only a moment for it, so that a write of the program fails at once
// with the engine's "database is locked".
#include <QString>
#include <memory>

#include "platform/db.h"
#include "store/session.h"

namespace testsupport {

class OtherProgramWriting {
public:
    explicit OtherProgramWriting(const QString& db_path) : other_(platform::Database::open(db_path)) {
        other_->beginTrans();
        other_->execute(QStringLiteral("insert into gen_params (param, value) values ('other', 'program')"));
        GLB_db->setBusyWait(50);
    }
    ~OtherProgramWriting() {
        other_->rollbackTrans();
        GLB_db->setBusyWait(-1);
    }
    OtherProgramWriting(const OtherProgramWriting&) = delete;
    OtherProgramWriting& operator=(const OtherProgramWriting&) = delete;

private:
    std::unique_ptr<platform::Database> other_;
};

// Another program's transaction on the file: IMMEDIATE keeps other writers
// out, EXCLUSIVE keeps readers out too. With session_waits_a_moment the
// program's own connection waits only a moment for it (else as long as it
// always does). release() ends it early.
class OtherProgramTransaction {
public:
    OtherProgramTransaction(const QString& db_path, bool exclusive, bool session_waits_a_moment = false)
        : db_(platform::Database::open(db_path)), short_wait_(session_waits_a_moment) {
        db_->execute(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
        if (short_wait_) GLB_db->setBusyWait(50);
    }
    void release() {
        if (!db_) return;
        db_->execute(QStringLiteral("ROLLBACK"));
        db_.reset();
        if (short_wait_ && GLB_db && GLB_db->isOpen()) GLB_db->setBusyWait(-1);
    }
    ~OtherProgramTransaction() { release(); }
    OtherProgramTransaction(const OtherProgramTransaction&) = delete;
    OtherProgramTransaction& operator=(const OtherProgramTransaction&) = delete;

private:
    std::unique_ptr<platform::Database> db_;
    bool short_wait_;
};

// What the end says when another program keeps it from saving the session.
inline QString End_lock_message(const QString& file_name) {
    return QStringLiteral("Database '%1' is in use by another program: the window positions and preferences of "
                          "this session could not be saved.")
        .arg(file_name);
}

}  // namespace testsupport
