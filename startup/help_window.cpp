/*
 * Shows the help pages in one window, made on demand and tracked by a QPointer that turns null
 * when the window is deleted. Show_help_window finds or creates it, and Show_topic turns a topic
 * number into a page file, or into a short "not found" text when that file is missing. Afterwards
 * links and the Back button move the browser, whose sourceChanged signal keeps current_ in step.
 */
#include "startup/help_window.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "platform/services.h"
#include "store/globals.h"

namespace {

QPointer<Help_window>& instance() {
    static QPointer<Help_window> w;
    return w;
}

QString helpTitle() {
    return GLB_product_title.isEmpty() ? QStringLiteral("Help") : GLB_product_title + QStringLiteral(" - Help");
}

}  // namespace

namespace help_window_module {
// The pointer is emptied before the delete, so Current_help_window already answers null while the
// window is being destroyed.
void reset() {
    if (Help_window* w = instance().data()) {
        instance() = nullptr;
        delete w;
    }
}
}  // namespace help_window_module
static const platform::ModuleReset helpWindowReset{&help_window_module::reset};

// The folder beside the program wins only if it holds index.html; the fallback is returned
// unchecked, so Show_topic tests for the page itself.
QString Help_folder() {
    const QString own = platform::programFolder() + QStringLiteral("/help");
    if (QFileInfo(own + QStringLiteral("/index.html")).isFile()) return own;
    return platform::resourcesFolder() + QStringLiteral("/help");
}

// Zero and negative numbers mean the contents: 0 gives index.html, 42 gives topic-42.html.
QString Help_page_name(long context) {
    if (context <= 0) return QStringLiteral("index.html");
    return QStringLiteral("topic-%1.html").arg(context);
}

Help_window::Help_window() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("help_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(helpTitle());

    b_contents = new QPushButton(QStringLiteral("&Contents"), this);
    b_contents->setObjectName(QStringLiteral("b_contents"));
    b_back = new QPushButton(QStringLiteral("&Back"), this);
    b_back->setObjectName(QStringLiteral("b_back"));
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    // Links are followed here: help pages in this window, other addresses on the desktop.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b_contents);
    buttons->addWidget(b_back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser);

    platform::connectGuarded(b_contents, &QPushButton::clicked, this, [this] { Show_topic(0); });
    connect(b_back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(browser, &QTextBrowser::backwardAvailable, b_back, &QWidget::setEnabled);
    b_back->setEnabled(false);
    platform::connectGuarded(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A relative link is resolved against the current page: topic-7.html followed from
        // help/index.html becomes help/topic-7.html, a local file that stays in this window.
        const QUrl url = browser->source().resolved(link);
        if (url.isLocalFile()) browser->setSource(url);
        else platform::shell().openUrl(url);
    });
    platform::connectGuarded(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        current_ = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : QString();
    });
    resize(720, 560);
}

bool Help_window::Show_topic(long context) {
    const QString folder = Help_folder();
    const QString page = folder + QLatin1Char('/') + Help_page_name(context);
    browser->setSearchPaths({folder});
    if (QFileInfo(page).isFile()) {
        browser->setSource(QUrl::fromLocalFile(page));
        // Set here too, so the name does not depend on the browser's signal when a page is asked
        // for again after current_ was cleared.
        current_ = Help_page_name(context);
        return true;
    }
    // The last two values go in through one arg call, so a folder name containing "%3" is not
    // taken for a placeholder. The link is a full file URL and needs no current page to resolve
    // against.
    browser->setHtml(QStringLiteral("<h2>Help topic not found</h2><p>There is no help page for topic %1 in the folder "
                                    "%2.</p><p><a href=\"%3\">Contents</a></p>")
                         .arg(context)
                         .arg(folder.toHtmlEscaped(), QUrl::fromLocalFile(folder + QStringLiteral("/index.html")).toString()));
    current_.clear();
    return false;
}

QString Help_window::Current_page() const {
    return current_;
}

void Help_window::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

Help_window* Show_help_window(long context) {
    if (!instance()) instance() = new Help_window();
    Help_window* w = instance().data();
    // The title is set again for a reused window, as GLB_product_title may have changed since it
    // was built.
    w->setWindowTitle(helpTitle());
    w->Show_topic(context);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

Help_window* Current_help_window() {
    return instance().data();
}
