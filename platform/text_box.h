#pragma once
// The text of a plain text box as the user sees and typed it.

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <QObject>
#include <QTextBlock>
#include <algorithm>
#include <vector>

// The box lays a paragraph out whole, on every change of it and before it
// shows any of it: one paragraph of megabytes without a line end (a page
// pasted from the web, a log written on one line) held the window for a
// minute. The box holds such a paragraph in pieces of a few thousand
// characters instead, each a paragraph of the box's own, laid out only when
// it is seen or changed; the text the box gives back joins the pieces again,
// so nothing is stored that the user did not type.
inline constexpr int kLongestBoxParagraph = 10000;
inline constexpr int kBoxPieceLength = 4000;

// The pieces of a box's document: a cursor at the start of each piece after
// the first of a paragraph, which stays there while the user types before or
// after it. The box break just before such a cursor is not the user's; one
// the user removes is gone, and one the user types beside it is theirs.
class Box_pieces : public QObject {
public:
    explicit Box_pieces(QTextDocument* doc) : QObject(doc) { setObjectName(QStringLiteral("box_pieces")); }
    std::vector<QTextCursor> starts;
};

inline Box_pieces* Box_pieces_of(const QTextDocument* doc) {
    return doc->findChild<Box_pieces*>(QStringLiteral("box_pieces"), Qt::FindDirectChildrenOnly);
}

// The document positions of the box breaks that join pieces, in order.
inline std::vector<int> Box_piece_breaks(const QPlainTextEdit* box, const QString& raw) {
    std::vector<int> breaks;
    if (const Box_pieces* pieces = Box_pieces_of(box->document())) {
        for (const QTextCursor& c : pieces->starts) {
            const int at = c.position() - 1;
            if (at >= 0 && at < raw.size() && raw.at(at) == QChar::ParagraphSeparator) breaks.push_back(at);
        }
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    }
    return breaks;
}

// QPlainTextEdit::toPlainText() turns no-break spaces into blanks, so a
// content pasted from a web page or typed in French would lose them on the
// next save, and a stored text would never equal the box. The raw text keeps
// every character; only its paragraph and line separators become line feeds,
// and the breaks between the pieces of a long paragraph go.
inline QString Box_text(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    const std::vector<int> breaks = Box_piece_breaks(box, text);
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    if (breaks.empty()) return text;
    QString joined;
    joined.reserve(text.size() - static_cast<qsizetype>(breaks.size()));
    qsizetype from = 0;
    for (const int at : breaks) {
        joined.append(QStringView(text).mid(from, at - from));
        from = at + 1;
    }
    joined.append(QStringView(text).mid(from));
    return joined;
}

// The place in the box's document of the character at index in Box_text.
inline int Box_position(const QPlainTextEdit* box, int index) {
    int at = index;
    for (const int b : Box_piece_breaks(box, box->document()->toRawText())) {
        if (b <= at) ++at;
        else break;
    }
    return at;
}

// text with a box break between the pieces of each long paragraph, and the
// numbers of the box paragraphs that are pieces after the first. A piece ends
// after a blank where one is near, so that the break falls where the line
// would wrap. Paragraphs are counted as the box counts them: a carriage return
// and a line feed together end one.
inline QString Box_split_long_paragraphs(const QString& text, std::vector<int>& starts) {
    starts.clear();
    QString out;
    qsizetype paragraph = 0;  // where the current paragraph starts in text
    int number = 0;           // its number in the box
    bool any = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r') ||
                         text.at(i) == QChar::ParagraphSeparator;
        if (!end) continue;
        if (i - paragraph > kLongestBoxParagraph) {
            if (!any) {
                out.reserve(text.size() + text.size() / (kBoxPieceLength / 2));
                out.append(QStringView(text).left(paragraph));
                any = true;
            }
            qsizetype from = paragraph;
            while (i - from > kBoxPieceLength) {
                qsizetype cut = from + kBoxPieceLength;
                qsizetype k = cut;
                while (k > cut - kBoxPieceLength / 4 && !(text.at(k - 1).isSpace() && !text.at(k).isSpace())) --k;
                if (k > cut - kBoxPieceLength / 4) cut = k;
                else if (text.at(cut - 1).isHighSurrogate()) --cut;
                out.append(QStringView(text).mid(from, cut - from));
                out.append(QLatin1Char('\n'));
                starts.push_back(++number);
                from = cut;
            }
            out.append(QStringView(text).mid(from, i - from));
        } else if (any) {
            out.append(QStringView(text).mid(paragraph, i - paragraph));
        }
        if (i < text.size() && text.at(i) == QLatin1Char('\r') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('\n')) {
            if (any) out.append(text.at(i));
            ++i;
        }
        if (any && i < text.size()) out.append(text.at(i));
        ++number;
        paragraph = i + 1;
    }
    return any ? out : QString();
}

// Puts text into the box through set, held in pieces as above.
template <typename Set>
inline void Set_box_in_pieces(QPlainTextEdit* box, const QString& text, Set set) {
    QTextDocument* doc = box->document();
    delete Box_pieces_of(doc);
    std::vector<int> starts;
    const QString split = Box_split_long_paragraphs(text, starts);
    if (starts.empty()) {
        set(text);
        return;
    }
    set(split);
    auto* pieces = new Box_pieces(doc);
    pieces->starts.reserve(starts.size());
    for (const int number : starts) {
        // A cursor made on a paragraph does not lay it out, as one moved there would.
        QTextCursor c(doc->findBlockByNumber(number));
        c.setKeepPositionOnInsert(true);
        pieces->starts.push_back(c);
    }
}

// A box wraps at word boundaries. A run of thousands of characters without a
// blank or a line end would make it look for a word boundary across the whole
// run for every wrapped line (a megabyte took minutes to show and every key
// seconds); a text holding such a run wraps anywhere instead.
inline constexpr int kLongestWrappedRun = 2000;

inline bool Has_long_unbroken_run(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) run = 0;
        else if (++run > kLongestWrappedRun) return true;
    }
    return false;
}

// Gives the box the wrapping of text, as above.
inline void Wrap_box_for(QPlainTextEdit* box, const QString& text) {
    const QTextOption::WrapMode mode =
        Has_long_unbroken_run(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box->wordWrapMode() != mode) {
        // The old text goes first so that it is not laid out again in the new mode.
        box->document()->clear();
        box->setWordWrapMode(mode);
    }
}

// Shows text in the box, wrapped as above.
inline void Set_box_plain_text(QPlainTextEdit* box, const QString& text) {
    Wrap_box_for(box, text);
    Set_box_in_pieces(box, text, [box](const QString& t) { box->setPlainText(t); });
}

// Shows a text of any length in the box, wrapped as above. The box's own
// setter goes over the whole text a second time to give it the cursor's
// format, which doubles the wait for a content of megabytes: the text goes
// straight into the box's document instead, with the cursor at the start and
// nothing to undo.
inline void Set_box_long_plain_text(QPlainTextEdit* box, const QString& text) {
    Wrap_box_for(box, text);
    Set_box_in_pieces(box, text, [box](const QString& t) { box->document()->setPlainText(t); });
    box->document()->setModified(false);
    box->moveCursor(QTextCursor::Start);
}

// Items' texts are shown as the user typed them: a title like "<b>x</b>" or
// "<img src=...>" is text, never markup. A tool tip, which the toolkit takes
// for markup when it looks like some, is handed over as a paragraph that
// shows the text unchanged.
inline QString Plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
