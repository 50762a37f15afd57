#pragma once
// One read transaction of the session's connection around many reads (a
// refresh of every view): they then read one state of the file, and each
// read no longer takes and gives back the file's lock of its own.

class SessionReadTransaction {
public:
    // Begins it when the session is open. When it cannot be had (another
    // program writes), there is none, and the reads go on without it.
    SessionReadTransaction();
    ~SessionReadTransaction();  // ends it as end() does, the error dropped
    SessionReadTransaction(const SessionReadTransaction&) = delete;
    SessionReadTransaction& operator=(const SessionReadTransaction&) = delete;

    // Ends it with a commit; when the commit fails it is rolled back and the
    // commit's error raised. Nothing when none was begun, or when the session's
    // connection has been closed or replaced since.
    void end();

private:
    const void* connection_ = nullptr;  // the connection it was begun on
};
