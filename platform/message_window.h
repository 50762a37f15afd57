#pragma once
// The window of every message box: Qt's message box that never grows beyond
// the usable part of its screen.
// - A message that fits is laid out by Qt exactly as before.
// - A message whose lines alone could not fit on any screen is never laid out
//   whole: it goes at once into a read-only text view that lays out only what
//   it shows, so that a notice of tens of thousands of lines is up at once.
// - A message too tall or too wide for the screen, or with a word too long to
//   be shown whole, is shown in a part that scrolls, by the mouse and by the
//   keys (Tab reaches it, the arrows and page keys scroll it); the window then
//   takes at most the usable screen, less its frame, and is centred on it.
// - The buttons, their keys (Enter, Escape, the accelerators), Ctrl+C and the
//   answer stay those of the message box, except that a box whose every
//   answer is a choice (Yes/No, Abort/Retry/Ignore) is answered by its buttons
//   only: Escape and the close button do nothing, so that a key pressed twice
//   never answers No to a question about saving.
// - Asked again with another text (a series of questions in one window), it
//   keeps its size and place when the text fits it and the buttons and title
//   are those of the question before; else it is laid out anew and placed as
//   a new box would be. On X it takes no key
//   or click from its answer until the next question is on the screen:
//   input typed in between is dropped, never taken as the answer to a
//   question not yet seen.

#include <QMargins>
#include <QMessageBox>
#include <QSize>

class QAbstractButton;
class QAbstractScrollArea;
class QEventLoop;
class QLabel;

namespace platform {

class MessageWindow : public QMessageBox {
public:
    explicit MessageWindow(QWidget* parent);
    void setVisible(bool visible) override;
    // Escape and the close button leave the box up (see above).
    void answerByButtonsOnly(bool only) { buttonsOnly_ = only; }
    // The next text of a window asked before (see askKeptUp), shown or put
    // away. Not for a window whose text scrolled (see reusable).
    void setMessageText(const QString& text);
    bool reusable() const { return !scroller_; }
    // Asks the question of its text as exec() does, but stays up once it is
    // answered (taking no input), so that the next question of its series
    // replaces the text in place, without the window going and coming back.
    int askKeptUp();
    // Takes a window kept up off the screen.
    void putAway();
    // Whether input that reached a window before its next question was on
    // the screen is dropped on this platform (or none can come), so that
    // one window may show one question after another.
    static bool staleInputDropped();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* textLabel() const;  // the label that shows the text
    void prepareText();
    void showAgain();
    bool keepsRoom();
    void answered();
    void takeBackText();
    void placeText();
    void layTextOutOnce();
    QMargins frame();
    void fitScreen();
    void fitTitle(bool recentre);
    int widthForTitle(int width);
    bool fits(const QSize& room);
    void showTextScrolling();
    void showTextInView();
    void placeInText(QAbstractScrollArea* scroller);

    QLabel* source_ = nullptr;  // Qt's label of the text
    QLabel* text_ = nullptr;    // the label that shows it instead, laid out once
    QAbstractScrollArea* scroller_ = nullptr;
    bool centred_ = false;
    QSize natural_;  // the size Qt gave the whole text
    bool tooWide_ = false;
    bool buttonsOnly_ = false;
    bool keptUp_ = false;  // asking with askKeptUp, not yet put away
    QMargins frame_;       // the frame of a window kept up, once known
    QObject* keeper_ = nullptr;
    QEventLoop* asking_ = nullptr;  // the loop of a question kept up, while it waits
    bool markDue_ = false;          // its next question is yet to be drawn
    bool roomKept_ = false;         // its question took the size and place of the one before
    QList<QAbstractButton*> shownButtons_;  // the buttons and title of the question on the screen
    QMessageBox::StandardButtons shownKinds_;
    QString shownTitle_;
};

}  // namespace platform
