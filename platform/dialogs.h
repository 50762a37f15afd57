#pragma once
// Every message box, input box, file, folder and colour dialog of the program
// goes through this interface. The real one shows Qt dialogs; tests install a
// double that answers from a queue.

#include <QString>
#include <functional>
#include <optional>

class QColor;
class QWidget;

namespace platform {

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// The answers keep the numbers the program's logic was written with.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBox {
    QString text;
    QString title;  // empty: the program's title
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 1;  // 1, 2 or 3
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const MessageBox& box) = 0;
    // Returns the typed text; Cancel gives the empty text.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultValue) = 0;
    // Return the chosen path; Cancel gives the empty text.
    // filter: "Database (*.mdb *.zuk)" style, several joined by ";;".
    virtual QString openFile(const QString& title, const QString& startDir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& startPath, const QString& filter) = 0;
    // An Open dialog that also takes the name of a file that is not there yet
    // (the caller makes it). Doubles that tell the two apart need not.
    virtual QString openOrNewFile(const QString& title, const QString& startDir, const QString& filter) {
        return openFile(title, startDir, filter);
    }
    virtual QString chooseFolder(const QString& title, const QString& startDir) = 0;
    // nullopt on Cancel.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
};

// Qt dialogs, parented to the active window.
class QtDialogs : public Dialogs {
public:
    Answer message(const MessageBox& box) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultValue) override;
    QString openFile(const QString& title, const QString& startDir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& startPath, const QString& filter) override;
    QString openOrNewFile(const QString& title, const QString& startDir, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startDir) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
};

// While one lives, the messages that the program shows one after another
// for one owner window (a synchronisation's questions and summaries) are
// shown by the Qt dialogs in one window, which stays up from one to the
// next, in place of a new window each: each looks, sits and answers as a
// new one would (with its own buttons and default button), and comes up
// without the cost of making and showing a window. Between two messages the
// window takes no input; input typed then is dropped, never taken as the
// answer to the next question. It goes at pause() and at the series' end; a
// message for another owner, or with another icon, gets another window.
// Where input typed between two questions could reach the window and answer
// the next one unseen, every message gets a new window. A series inside
// another adds nothing.
class QuestionSeries {
public:
    QuestionSeries();
    ~QuestionSeries();
    // The program works on without a question: the window goes once its
    // last answer is quietMs old (at once for 0). A window kept up takes no
    // input: the program pauses its series before it waits for the user.
    void pause(qint64 quietMs = 0) const;
    QuestionSeries(const QuestionSeries&) = delete;
    QuestionSeries& operator=(const QuestionSeries&) = delete;

private:
    bool outermost_;
};

// Whether a question series runs. Work that would bring up a window of its
// own between two of its questions (a notice, and the window it opens) waits
// for its end: afterQuestionSeries runs it, from the event loop and through
// the guard, once the series has ended.
bool questionSeriesRunning();
void afterQuestionSeries(std::function<void()> work);

// A filter as the program writes it ("Database (*.mdb;*.zuk)") in Qt's form
// ("Database (*.mdb *.zuk)"): ";" inside parentheses becomes a blank.
QString qtFileFilter(const QString& filter);

// Whether the program shows a window of its own (shown, not minimised; not a
// tooltip or a menu). A question shown while it has none stays in front of
// the other programs' windows: one mapped later would hide it.
bool ownWindowShown();

// The title of message boxes that have none of their own.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Shortcuts over the installed dialogs.
Answer msgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = {}, int defaultButton = 1);
QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultValue = {});

}  // namespace platform
