#pragma once
// Makes the viewer's file tools part of the program: slide-show files and
// folder slide shows. Called once at program start (and by tests), after
// Register_viewer().

void Register_library();
