/*
 * Ties a read transaction to an object's lifetime. The connection is recorded only once
 * beginReadTrans has succeeded, so a failed begin leaves end() nothing to do.
 */
#include "store/read_transaction.h"

#include <exception>

#include "platform/db.h"
#include "store/session.h"

SessionReadTransaction::SessionReadTransaction() {
    if (!GLB_db || !GLB_db->isOpen()) return;
    try {
        GLB_db->beginReadTrans();
        connection_ = GLB_db.get();
    } catch (const std::exception&) {
    }
}

SessionReadTransaction::~SessionReadTransaction() {
    try {
        end();
    } catch (const std::exception&) {
    }
}

void SessionReadTransaction::end() {
    const void* begun_on = connection_;
    // Cleared before the commit, so that the destructor does not try again after end() has thrown.
    connection_ = nullptr;
    if (!begun_on || GLB_db.get() != begun_on || !GLB_db->isOpen()) return;
    try {
        GLB_db->commitTrans();
    } catch (const std::exception&) {
        try {
            GLB_db->rollbackTrans();
        } catch (...) {
        }
        throw;
    }
}
