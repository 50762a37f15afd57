#pragma once
// Makes the image viewer part of the program: a picture on the command line,
// an item that names a picture and the other views open picture windows
// through the entry points installed here. Called once at program start
// (and by tests).

void Register_viewer();
