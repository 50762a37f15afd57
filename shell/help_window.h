#pragma once
// The program's help: HTML pages in the "help" folder of the program folder,
// one page per help topic ("topic-<context number>.html") and a contents page
// ("index.html"), shown in a help window of the program's own.
//
// Part of the shell (shell/), above the session (startup/).

#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace help_window_module {
void reset();  // closes the help window
}

// The folder of the help pages: the program folder's "help", else the
// installed resources' "help".
QString Help_folder();
// The file shown for a help page: the program folder's copy, else (when it is
// missing or cannot be shown: empty, cut short, not HTML text, huge) the
// installed one; the user is told once in a run when a file of the program
// folder is passed over, and the file is never changed. "" when neither can
// be shown.
QString Help_page_path(const QString& name);
// "topic-<context>.html"; the contents page for context 0.
QString Help_page_name(long context);

class Help_window : public QWidget {
    Q_OBJECT
public:
    Help_window();

    QTextBrowser* browser = nullptr;
    QPushButton* b_contents = nullptr;
    QPushButton* b_back = nullptr;

    // Shows the page of a help topic (0: the contents). A topic without a
    // page shows a note and a link to the contents. False in that case.
    bool Show_topic(long context);
    // The page shown (its file name), "" for the note of a missing topic.
    QString Current_page() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString current_;
};

// The help window, shown and brought forward at the topic (0: contents).
// Shown while no main window is up (the first start's contents, before its
// file dialog), it comes in front of the main window once that shows.
Help_window* Show_help_window(long context);
// The open help window, nullptr when none.
Help_window* Current_help_window();
// Shows the open help window in front of the others and gives it the
// keyboard (nothing when none is open): the opening of a database shows the
// help contents before its file dialog and its main window, which would
// otherwise cover it.
void Bring_help_window_forward();
