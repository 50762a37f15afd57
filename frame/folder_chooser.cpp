/*
 * Builds a modal folder picker and keeps its drive list, folder list, file list and path box in
 * step with one current folder. A pick in the drive list, an opened folder row and an accepted
 * typed path go through Set_Dir1_path, which checks the folder, stores it and refills the lists.
 * The constructor starts on the process's current folder, and the first show event replaces that
 * with GLB_selected_folder when it is set. OK writes the current folder back to that global, while
 * Cancel, Esc and the close box empty it, so a caller reads it only after the dialog has closed.
 */
#include "frame/folder_chooser.h"

#include "platform/dialogs.h"
#include "platform/guard.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>

#include "store/utilities.h"

namespace {

// Each folder row carries its full path under this role, since its text is indented and shows just
// the last name.
constexpr int kPathRole = Qt::UserRole + 1;

// The roots offered in the drive list: the file system's root, then the
// mounted volumes of removable media and other mount points under /media,
// /mnt and /run/media.
QStringList driveRoots() {
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (!v.isValid() || root == QLatin1String("/")) continue;
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
            root.startsWith(QLatin1String("/run/media/")))
            roots << root;
    }
    roots.removeDuplicates();
    return roots;
}

// Gives an absolute path without "..", doubled or trailing slashes ("/mnt/a/../b/" becomes
// "/mnt/b"), so that folders can be compared as plain strings.
QString cleanFolder(const QString& path) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return p.isEmpty() ? QStringLiteral("/") : p;
}

}  // namespace

f_sel_dir::f_sel_dir() {
    setObjectName(QStringLiteral("f_sel_dir"));
    setWindowTitle(QStringLiteral("Select directory"));
    setModal(true);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::NoSelection);
    t_selected_dir = new QLineEdit(this);
    t_selected_dir->setObjectName(QStringLiteral("t_selected_dir"));
    b_ok = new QPushButton(QStringLiteral("OK"), this);
    b_ok->setObjectName(QStringLiteral("b_ok"));
    b_ok->setDefault(true);  // Enter in the path box chooses the folder typed
    b_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(t_selected_dir, 0, 0, 1, 2);
    grid->addWidget(Dir1, 1, 0);
    grid->addWidget(File1, 1, 1);
    grid->addWidget(Drive1, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b_ok);
    buttons->addWidget(b_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    resize(560, 420);

    drives_ = driveRoots();
    Drive1->addItems(drives_);
    // Connected after addItems, because filling the empty box already changes its index and would
    // run Drive1_Change.
    platform::connectGuarded(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    platform::connectGuarded(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Dir1_Open(item); });
    platform::connectGuarded(b_ok, &QPushButton::clicked, this, [this] { b_ok_Click(); });
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });

    // The folder list starts on the current folder.
    Set_Dir1_path(QDir::currentPath());
}

// The longest matching root wins: with "/" and "/media/usb", the path "/media/usb/a" belongs to
// "/media/usb". The slash added to the root keeps "/media/usb2" from matching, so that path falls
// back to "/".
QString f_sel_dir::driveOf(const QString& path) const {
    QString best = QStringLiteral("/");
    for (const QString& root : drives_)
        if ((path == root || path.startsWith(root + QLatin1Char('/'))) && root.size() > best.size()) best = root;
    return best;
}

// The one place that changes dir_path_. A path that is not an existing folder leaves the state and
// the lists as they were.
void f_sel_dir::Set_Dir1_path(const QString& folder) {
    const QString path = cleanFolder(folder);
    if (!QFileInfo(path).isDir()) return;
    dir_path_ = path;
    const QString drive = driveOf(path);
    drive_folder_.insert(drive, path);
    {
        // Without the blocker, moving the drive box to match the folder would call Drive1_Change,
        // which comes back here and fills everything again.
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(static_cast<int>(drives_.indexOf(drive)));
    }
    fillDir1();
    Dir1_Change();
}

// The folder list: the folders from the root down to the parent of the
// current one, then the current folder among its siblings, with its own
// subfolders one level further in under it.
void f_sel_dir::fillDir1() {
    Dir1->clear();
    QStringList chain;
    // Walks up to the root, prepending each step: "/home/user/docs" gives "/", "/home",
    // "/home/user", "/home/user/docs".
    for (QString p = dir_path_;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == QLatin1String("/") || QFileInfo(p).path() == p) break;
    }
    const auto add = [this](const QString& path, const QString& name, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, QLatin1Char(' ')) + name, Dir1);
        item->setData(kPathRole, path);
        return item;
    };
    const auto subfolders = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    };
    const auto addChildren = [&](const QString& folder, int level) {
        const QDir dir(folder);
        for (const QString& sub : subfolders(folder)) add(dir.filePath(sub), sub, level);
    };
    int level = 0;
    // Leaves out the last entry, which is listed among its siblings below. For "/home/user/docs"
    // the ancestors take levels 0 to 2, the siblings level 3 and the subfolders level 4.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i, ++level)
        add(chain[i], chain[i] == QLatin1String("/") ? chain[i] : QFileInfo(chain[i]).fileName(), level);
    // The root has no parent, so it must return before chain.size() - 2 is used as an index.
    if (chain.size() == 1) {
        Dir1->setCurrentItem(add(dir_path_, dir_path_, 0));
        addChildren(dir_path_, 1);
        return;
    }
    const QDir parent(chain[chain.size() - 2]);
    const QString current = QFileInfo(dir_path_).fileName();
    QStringList siblings = subfolders(parent.path());
    if (!siblings.contains(current)) siblings << current;  // a folder the listing cannot show
    for (const QString& name : siblings) {
        QListWidgetItem* item = add(parent.filePath(name), name, level);
        if (name == current) {
            Dir1->setCurrentItem(item);
            addChildren(dir_path_, level + 1);
        }
    }
}

void f_sel_dir::Dir1_Open(QListWidgetItem* item) {
    if (item) Set_Dir1_path(item->data(kPathRole).toString());
}

// Replaces whatever was typed in the path box, so after each move its text equals dir_path_ and
// b_ok_Click sees nothing new to resolve.
void f_sel_dir::Dir1_Change() {
    File1->clear();
    File1->addItems(QDir(dir_path_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    t_selected_dir->setText(dir_path_);
}

void f_sel_dir::Drive1_Change() {
    const QString drive = Drive1->currentText();
    // A drive not visited yet in this dialog opens at its root.
    Set_Dir1_path(drive_folder_.value(drive, drive));
}

void f_sel_dir::showEvent(QShowEvent* e) {
    platform::guarded([&] {
        QDialog::showEvent(e);
        // A dialog can be shown more than once; the starting folder is applied just the first
        // time, so a later show keeps the user's place.
        if (!activated_) {
            activated_ = true;
            Form_Activate();
        }
    });
}

void f_sel_dir::Form_Activate() {
    if (!GLB_selected_folder.isEmpty()) {
        // A path that no longer exists starts at "/", and a path to a file starts in the folder
        // holding it.
        QString start = GLB_selected_folder;
        if (!Path_exist(start)) start = QStringLiteral("/");
        else if (!QFileInfo(start).isDir()) start = QFileInfo(start).path();
        Set_Dir1_path(start);
    }
    t_selected_dir->setText(dir_path_);
}

void f_sel_dir::b_ok_Click() {
    // A folder typed into the path box is the choice; one that does not
    // exist is asked for again.
    const QString typed = t_selected_dir->text().trimmed();
    if (!typed.isEmpty() && typed != dir_path_) {
        // A relative entry counts from the folder shown, not from the process's current folder:
        // "sub" typed in "/home/user" means "/home/user/sub".
        const QString folder = cleanFolder(QDir(dir_path_).absoluteFilePath(typed));
        if (!QFileInfo(folder).isDir()) {
            platform::msgBox(QStringLiteral("Path not found"));
            t_selected_dir->setFocus();
            t_selected_dir->selectAll();
            return;
        }
        Set_Dir1_path(folder);
    }
    GLB_selected_folder = dir_path_;
    // Tells reject() that a button has already settled GLB_selected_folder.
    leaving_ = true;
    accept();
}

void f_sel_dir::b_cancel_Click() {
    GLB_selected_folder.clear();
    leaving_ = true;
    reject();
}

void f_sel_dir::reject() {
    // The window's close box and Esc count as Cancel.
    if (!leaving_) GLB_selected_folder.clear();
    QDialog::reject();
}

// The dialog is built anew for each call, so the folders remembered per drive last for one
// showing.
void Show_folder_chooser() {
    f_sel_dir w;
    w.exec();
}
