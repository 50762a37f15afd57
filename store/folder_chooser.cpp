/*
 * A modal dialog in which the lists and the path field follow one current folder, dir_path_. The
 * drive list, the folder list and the first showing all move through Set_Dir1_path, which stores
 * the folder, selects its drive and refills the rest. The outcome leaves through
 * GLB_selected_folder: the chosen folder after OK, empty after a cancel. A caller may put a
 * starting path there before Show_folder_chooser and reads the answer from it afterwards.
 */
#include "store/folder_chooser.h"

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

constexpr int kPathRole = Qt::UserRole + 1;

// The roots offered in the drive list: the file system's root, then the
// mounted volumes of removable media and other mount points under /media,
// /mnt and /run/media.
QStringList driveRoots() {
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (!v.isValid() || root == QLatin1String("/")) continue;
        // The closing slash in each prefix leaves out a mount on /media or /mnt itself; only
        // mounts below them are listed.
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
            root.startsWith(QLatin1String("/run/media/")))
            roots << root;
    }
    roots.removeDuplicates();
    return roots;
}

// Makes the path absolute and resolves dots and doubled slashes as text, so that paths can be
// compared as strings: "/home/a/../b/" becomes "/home/b".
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

    // The drives are added before the signal is connected, because adding the first entry already
    // changes the current index and would call Drive1_Change.
    drives_ = driveRoots();
    Drive1->addItems(drives_);
    platform::connectGuarded(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    platform::connectGuarded(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Dir1_Open(item); });
    platform::connectGuarded(b_ok, &QPushButton::clicked, this, [this] { b_ok_Click(); });
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });

    // The folder list starts on the current folder.
    Set_Dir1_path(QDir::currentPath());
}

// The longest root that equals the path or lies above it wins, with "/" as the fallback. The added
// slash keeps "/media/usb" from claiming "/media/usb2/x".
QString f_sel_dir::driveOf(const QString& path) const {
    QString best = QStringLiteral("/");
    for (const QString& root : drives_)
        if ((path == root || path.startsWith(root + QLatin1Char('/'))) && root.size() > best.size()) best = root;
    return best;
}

void f_sel_dir::Set_Dir1_path(const QString& folder) {
    const QString path = cleanFolder(folder);
    if (!QFileInfo(path).isDir()) return;
    dir_path_ = path;
    const QString drive = driveOf(path);
    // Remembers the last folder shown on each drive, so that Drive1_Change can return to it.
    drive_folder_.insert(drive, path);
    {
        // Without the blocker the new index would call Drive1_Change, which comes back into this
        // method and fills the lists a second time.
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(static_cast<int>(drives_.indexOf(drive)));
    }
    fillDir1();
    Dir1_Change();
}

// The folder list: the folders from the root down to the current one, then
// the current folder's subfolders, one level further in.
void f_sel_dir::fillDir1() {
    Dir1->clear();
    QStringList chain;
    // Climbs from the current folder to the root, so "/home/ann" gives the chain "/", "/home",
    // "/home/ann". The second test ends the climb at a path that is its own parent, where the loop
    // would otherwise never finish.
    for (QString p = dir_path_;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == QLatin1String("/") || QFileInfo(p).path() == p) break;
    }
    int level = 0;
    for (const QString& p : chain) {
        const QString name = p == QLatin1String("/") ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(level * 2, QLatin1Char(' ')) + name, Dir1);
        // The full path travels with the entry, since its text carries two blanks of indentation
        // for each level.
        item->setData(kPathRole, p);
        if (p == dir_path_) Dir1->setCurrentItem(item);
        ++level;
    }
    const QDir dir(dir_path_);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(QString(level * 2, QLatin1Char(' ')) + sub, Dir1);
        item->setData(kPathRole, dir.filePath(sub));
    }
}

void f_sel_dir::Dir1_Open(QListWidgetItem* item) {
    if (item) Set_Dir1_path(item->data(kPathRole).toString());
}

void f_sel_dir::Dir1_Change() {
    File1->clear();
    File1->addItems(QDir(dir_path_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    t_selected_dir->setText(dir_path_);
}

void f_sel_dir::Drive1_Change() {
    const QString drive = Drive1->currentText();
    // A drive not visited yet opens at its root.
    Set_Dir1_path(drive_folder_.value(drive, drive));
}

void f_sel_dir::showEvent(QShowEvent* e) {
    platform::guarded([&] {
        QDialog::showEvent(e);
        // Only the first showing applies the starting folder; a later show event keeps the folder
        // the user has moved to.
        if (!activated_) {
            activated_ = true;
            Form_Activate();
        }
    });
}

void f_sel_dir::Form_Activate() {
    if (!GLB_selected_folder.isEmpty()) {
        // A path that does not exist starts at the root and a file starts at its folder. With an
        // empty global the folder set by the constructor stays.
        QString start = GLB_selected_folder;
        if (!Path_exist(start)) start = QStringLiteral("/");
        else if (!QFileInfo(start).isDir()) start = QFileInfo(start).path();
        Set_Dir1_path(start);
    }
    t_selected_dir->setText(dir_path_);
}

void f_sel_dir::b_ok_Click() {
    GLB_selected_folder = dir_path_;
    leaving_ = true;
    accept();
}

void f_sel_dir::b_cancel_Click() {
    GLB_selected_folder.clear();
    // Tells reject() that the global has been dealt with already.
    leaving_ = true;
    reject();
}

void f_sel_dir::reject() {
    // The window's close box and Esc count as Cancel.
    if (!leaving_) GLB_selected_folder.clear();
    QDialog::reject();
}

void Show_folder_chooser() {
    f_sel_dir w;
    w.exec();
}
