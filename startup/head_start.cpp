#include "startup/head_start.h"

#include <exception>
#include <mutex>
#include <thread>

namespace {

struct State {
    std::mutex mutex;
    std::thread worker;
    QString path;
    QString password;
    bool ended = false;                    // told to stop: its work is not wanted
    platform::Database* copying = nullptr;  // the holder while it writes the copy
    Head_start done;                       // what the worker leaves for the opening
};

// Never destroyed: the program may end at once (std::_Exit) while the
// thread runs, and the next opening removes what it left.
State& state() {
    static State* s = new State;
    return *s;
}

void work(const QString db, const QString password) {
    State& s = state();
    try {
        if (!Unwritable_reason(db).isEmpty()) return;
        std::future<bool> open_elsewhere = Open_elsewhere_asked(db);
        // No key is tried on a file that another program has open.
        if (!password.isEmpty() && open_elsewhere.get()) return;
        std::unique_ptr<platform::Database> holder;
        try {
            holder = platform::Database::open(db, password, platform::OpenMode{true, false});
            holder->holdWriteLock();
        } catch (const std::exception&) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.done.open_error = std::current_exception();
            return;
        }
        Check_database_shape(*holder);
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.ended) return;
            s.copying = holder.get();
        }
        Compacted_copy copy;
        try {
            copy = Write_compacted_copy(*holder, db);
        } catch (...) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.copying = nullptr;
            throw;
        }
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.copying = nullptr;
        }
        // Answered while the copy was written; a file open elsewhere is the
        // opening's question to ask.
        if (open_elsewhere.valid() && open_elsewhere.get()) return;
        std::lock_guard<std::mutex> lock(s.mutex);
        s.done.holder = std::move(holder);
        s.done.copy = std::move(copy);
    } catch (...) {
        // The opening does the work itself and says what went wrong.
    }
}

// Stops the worker (a copy being written is interrupted), waits for it, and
// drops what it left: the copy is removed, the lock let go.
void endWorker() {
    State& s = state();
    if (!s.worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.ended = true;
        if (s.copying) s.copying->interrupt();
    }
    s.worker.join();
    Head_start dropped = std::move(s.done);
    s.done = {};
    s.path.clear();
    s.password.clear();
}

}  // namespace

void Begin_head_start(const QString& db_path, const QString& password) {
    State& s = state();
    if (db_path.isEmpty() || s.worker.joinable()) return;
    s.path = db_path;
    s.password = password;
    s.ended = false;
    try {
        s.worker = std::thread(work, db_path, password);
    } catch (const std::system_error&) {
        s.path.clear();  // no thread to be had: the opening does it all
        s.password.clear();
    }
}

bool Head_start_begun_for(const QString& db_path, const QString& password) {
    State& s = state();
    if (!s.worker.joinable()) return false;
    if (s.path == db_path && s.password == password) return true;
    endWorker();
    return false;
}

Head_start Take_head_start() {
    State& s = state();
    if (!s.worker.joinable()) return {};
    s.worker.join();
    Head_start taken = std::move(s.done);
    s.done = {};
    s.path.clear();
    s.password.clear();
    return taken;
}

void End_head_start() { endWorker(); }
