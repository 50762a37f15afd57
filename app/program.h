#pragma once
// The windowed program, in a module of its own that the launcher (main.cpp)
// loads once the compaction of the database has begun: Qt's widgets and
// the libraries under them are not loaded before it.
//
// The launcher holds the program's core libraries and gives them to the
// module: the module's references to them are bound to the launcher's, so
// that one copy of each module variable (and of the compaction under way)
// serves both. A core library therefore keeps its state in inline
// variables and function statics, never in a plain global defined in a
// source file, which the module would construct a second time.

#include <QString>

// The module's entry, by this name: runs Qt's application, the start-up and
// the event loop, and returns the program's exit code.
extern "C" int zedozada_program_main(int& argc, char** argv, const QString& command_line,
                                     const QString& unreadable_name);
using Program_main = int(int& argc, char** argv, const QString& command_line, const QString& unreadable_name);
