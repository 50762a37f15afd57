#include "startup/head_start.h"

#include <QFileInfo>
#include <QHash>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "startup/preferences.h"
#include "store/session.h"

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable finished_now;
    std::thread worker;
    QString path;
    QString password;
    bool with_program = false;              // begun with the program, not by an opening
    bool ended = false;                     // told to stop: its work is not wanted
    bool finished = false;                  // the worker has returned
    platform::Database* copying = nullptr;  // the holder while it writes the copy
    Head_start done;                        // what the worker leaves for the opening
    // The main window's remembered place, read before the copy: the opening
    // builds the window while it waits.
    bool place_read = false;
    QHash<QString, QString> place;
};

// Never destroyed: the program may end at once (std::_Exit) while the
// thread runs, and the next opening removes what it left.
State& state() {
    static State* s = new State;
    return *s;
}

// Sets copying under the lock; false (and copying left unset) when the head
// start was ended meanwhile.
bool setCopying(State& s, platform::Database* holder) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (holder && s.ended) return false;
    s.copying = holder;
    return true;
}

void work(const QString db, const QString password, const bool hand_over_open_error,
          std::future<bool> open_elsewhere) {
    State& s = state();
    try {
        std::unique_ptr<platform::Database> holder;
        try {
            holder = platform::Database::open(db, password, platform::OpenMode{true, false});
            holder->holdWriteLock();
        } catch (const platform::Error& e) {
            // A file in use now may be free when the opening opens it: the
            // event loop the opening runs first lets go of connections that
            // are closing. That error is the opening's own to meet.
            const bool in_use = e.number() == platform::kErrFileInUse || e.number() == platform::kErrDatabaseLocked;
            std::lock_guard<std::mutex> lock(s.mutex);
            if (hand_over_open_error && !in_use) s.done.open_error = std::current_exception();
            return;
        }
        Check_database_shape(*holder);
        try {
            QHash<QString, QString> place = General_params_of(*holder, Main_window_place_keys());
            std::lock_guard<std::mutex> lock(s.mutex);
            s.place = std::move(place);
            s.place_read = true;
            s.finished_now.notify_all();
        } catch (const std::exception&) {
            // The window is then built when it is shown, as always.
        }
        if (!setCopying(s, holder.get())) return;
        Compacted_copy copy;
        try {
            copy = Write_compacted_copy(*holder, db);
        } catch (...) {
            setCopying(s, nullptr);
            throw;
        }
        std::lock_guard<std::mutex> lock(s.mutex);
        s.copying = nullptr;
        if (s.ended) return;
        s.done.holder = std::move(holder);
        s.done.copy = std::move(copy);
        s.done.open_elsewhere = std::move(open_elsewhere);  // the opening asks it, as it asks its own
    } catch (...) {
        // The opening does the work itself and says what went wrong.
    }
}

// The worker's body, which says when it has returned.
void run(const QString db, const QString password, const bool hand_over_open_error,
         std::future<bool> open_elsewhere) {
    work(db, password, hand_over_open_error, std::move(open_elsewhere));
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.finished = true;
    s.finished_now.notify_all();
}

// Stops the worker, waits for it, and drops what it left: the copy is
// removed, the lock let go. The copy being written is interrupted again
// until the worker returns: an interrupt that falls between two of its
// statements is lost.
void endWorker() {
    State& s = state();
    if (!s.worker.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.ended = true;
        while (!s.finished) {
            if (s.copying) s.copying->interrupt();
            s.finished_now.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    s.worker.join();
    Head_start dropped = std::move(s.done);
    s.done = {};
    s.path.clear();
    s.password.clear();
}

}  // namespace

void Begin_head_start(const QString& db_path, const QString& password, bool hand_over_open_error) {
    State& s = state();
    // A file that cannot be written is the opening's own to tell.
    // Nor is anything but a file: a pipe would hold the worker for ever.
    if (db_path.isEmpty() || s.worker.joinable() || !QFileInfo(db_path).isFile() ||
        !Unwritable_reason(db_path).isEmpty())
        return;
    s.path = db_path;
    s.password = password;
    s.with_program = !hand_over_open_error;
    s.ended = false;
    s.finished = false;
    s.place_read = false;
    s.place.clear();
    try {
        // The look for other programs and the worker start on the caller's
        // thread: a thread started while the caller loads a library waits
        // for the loading to end.
        s.worker = std::thread(run, db_path, password, hand_over_open_error, Open_elsewhere_asked(db_path));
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

bool Head_start_ready_for(const QString& db_path) {
    State& s = state();
    if (!s.worker.joinable() || !s.with_program || s.path != db_path) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.finished && s.done.holder != nullptr;
}

Head_start Take_head_start(const Window_preparation& prepare_window) {
    State& s = state();
    if (!s.worker.joinable()) return {};
    {
        // The wait builds the main window once its place is known.
        std::unique_lock<std::mutex> lock(s.mutex);
        bool prepared = false;
        while (!s.finished) {
            if (s.place_read && !prepared && prepare_window) {
                prepared = true;
                const QHash<QString, QString> place = s.place;
                lock.unlock();
                try {
                    prepare_window(place);
                } catch (const std::exception&) {
                    // Built when it is shown instead.
                }
                lock.lock();
                continue;
            }
            s.finished_now.wait(lock);
        }
    }
    s.worker.join();
    Head_start taken = std::move(s.done);
    s.done = {};
    s.path.clear();
    s.password.clear();
    return taken;
}

void End_head_start() { endWorker(); }
