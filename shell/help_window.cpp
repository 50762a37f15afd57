#include "shell/help_window.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>
#include <QTextDocument>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "store/globals.h"

namespace {

QPointer<Help_window>& instance() {
    static QPointer<Help_window> w;
    return w;
}

// Help shown while no main window is up (the opening shows the contents
// before its file dialog when no database is remembered) comes in front of
// the main window once that shows, as the main window would otherwise cover
// it. The watch belongs to the help window and goes with it.
class MainWindowWatch : public QObject {
public:
    explicit MainWindowWatch(QObject* help) : QObject(help) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<MDIForm1*>(watched)) {
            platform::guarded([this] {
                qApp->removeEventFilter(this);
                // After the main window has been put on the screen.
                QTimer::singleShot(0, this, [this] {
                    platform::guarded([] { Bring_help_window_forward(); });
                    deleteLater();
                });
            });
        }
        return false;
    }
};

QPointer<MainWindowWatch>& mainWindowWatch() {
    static QPointer<MainWindowWatch> watch;
    return watch;
}

bool mainWindowShown() {
    const MDIForm1* w = Main_window();
    return w && w->isVisible();
}

// Whether the user was told this run that a help page cannot be shown.
bool& toldDamagedPage() {
    static bool told = false;
    return told;
}

// Larger than any help page the program comes with by far; a file this size
// is not a help page, and reading it would hold the window up.
constexpr qint64 kLargestHelpPage = 8 * 1024 * 1024;

// A page the help window can show: a readable file of HTML text of a sane
// size, whole (a page that opens <html> also closes it).
bool showablePage(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kLargestHelpPage) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(kLargestHelpPage + 1);
    if (bytes.isEmpty() || bytes.size() > kLargestHelpPage || bytes.contains('\0')) return false;
    const QByteArray lower = bytes.toLower();
    if (!lower.contains('<')) return false;
    if (lower.contains("<html") && !lower.contains("</html")) return false;
    // Text of some encoding: UTF-8, or the one the page declares.
    if (!lower.contains("charset")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError()) return false;
        if (!Qt::mightBeRichText(text.left(4096)) && !lower.contains("<p")) return false;
    }
    return true;
}

QString ownHelpFolder() {
    return platform::programFolder() + QStringLiteral("/help");
}

QString installedHelpFolder() {
    return platform::resourcesFolder() + QStringLiteral("/help");
}

QString helpTitle() {
    return GLB_product_title.isEmpty() ? QStringLiteral("Help") : GLB_product_title + QStringLiteral(" - Help");
}

}  // namespace

namespace help_window_module {
void reset() {
    toldDamagedPage() = false;
    if (Help_window* w = instance().data()) {
        instance() = nullptr;
        delete w;
    }
}
}  // namespace help_window_module
static const platform::ModuleReset helpWindowReset{&help_window_module::reset};

QString Help_folder() {
    const QString own = ownHelpFolder();
    if (showablePage(own + QStringLiteral("/index.html"))) return own;
    return installedHelpFolder();
}

QString Help_page_path(const QString& name) {
    const QString own = ownHelpFolder() + QLatin1Char('/') + name;
    if (showablePage(own)) return own;
    const QString installed = installedHelpFolder() + QLatin1Char('/') + name;
    const bool damaged = QFileInfo(own).isFile() || QFileInfo(own).isSymLink();
    if (QFileInfo(installed).canonicalFilePath() == QFileInfo(own).canonicalFilePath() || !showablePage(installed))
        return {};
    if (damaged && !toldDamagedPage()) {
        // The user's file stays as it is; the installed page stands in.
        toldDamagedPage() = true;
        platform::msgBox(QStringLiteral("The help page ") + own +
                         QStringLiteral(" cannot be read. The program shows its own copy of the page; the file is "
                                        "left as it is."));
    }
    return installed;
}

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
        const QUrl url = browser->source().resolved(link);
        if (!url.isLocalFile()) {
            platform::shell().openUrl(url);
            return;
        }
        // A page of the help is taken from where it can be shown.
        const QFileInfo target(url.toLocalFile());
        const QString dir = QDir::cleanPath(target.absolutePath());
        if (dir == QDir::cleanPath(ownHelpFolder()) || dir == QDir::cleanPath(installedHelpFolder())) {
            const QString path = Help_page_path(target.fileName());
            if (!path.isEmpty()) {
                QUrl page = QUrl::fromLocalFile(path);
                page.setFragment(url.fragment());
                browser->setSource(page);
                return;
            }
        }
        browser->setSource(url);
    });
    platform::connectGuarded(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        current_ = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : QString();
    });
    resize(720, 560);
}

bool Help_window::Show_topic(long context) {
    const QString page = Help_page_path(Help_page_name(context));
    browser->setSearchPaths({ownHelpFolder(), installedHelpFolder()});
    if (!page.isEmpty()) {
        browser->setSource(QUrl::fromLocalFile(page));
        current_ = Help_page_name(context);
        return true;
    }
    // The folder's index is read and checked only for this message.
    const QString folder = Help_folder();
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
    w->setWindowTitle(helpTitle());
    w->Show_topic(context);
    Bring_help_window_forward();
    if (!mainWindowShown() && !mainWindowWatch()) mainWindowWatch() = new MainWindowWatch(w);
    return w;
}

void Bring_help_window_forward() {
    Help_window* w = instance().data();
    if (!w) return;
    w->show();
    w->raise();
    w->activateWindow();
}

Help_window* Current_help_window() {
    return instance().data();
}
