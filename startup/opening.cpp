#include "startup/opening.h"

#include <cstdio>

#include "store/trace.h"

void start_or_restart(bool first_time) {
    // Opening a database and the main window come next; for now the start
    // ends here and says so.
    Write_trace(QStringLiteral("start_or_restart - opening a database is not available yet"));
    std::fprintf(stderr, "zedozada: start-up reached start_or_restart; opening a database is not available yet.\n");
    (void)first_time;
}
