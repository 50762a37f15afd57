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

}  // namespace testsupport
