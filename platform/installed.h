#pragma once
// A face of a later part of the program (an abstract class that a lower
// folder calls and the folder above implements once, installed at start):
// the face installed, or, when it is asked for before its installation (a
// fault of the program's wiring), a debug build stops with the message and a
// release build logs it and answers with an Absent face, which does nothing
// and answers empty.

#include <QtGlobal>

namespace platform {

template <typename Absent, typename Face>
Face& installedOrAbsent(Face* installed, const char* fault) {
    if (installed) return *installed;
#ifdef NDEBUG
    qCritical("%s", fault);
    static Absent absent;
    return absent;
#else
    qFatal("%s", fault);
#endif
}

}  // namespace platform
