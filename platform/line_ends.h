#pragma once
// Line ends of the texts the program keeps. Contents are stored with CR LF
// and text boxes hold LF alone. Each conversion makes one new text in one
// pass (a content may be tens of megabytes), and a text without a CR is
// handed back as it is.

#include <QString>

namespace platform {

// CR LF, and a CR alone, become LF.
QString lineFeeds(const QString& text);

// Every line end (CR LF, CR alone, LF alone) becomes CR LF.
QString crLineFeeds(const QString& text);

}  // namespace platform
