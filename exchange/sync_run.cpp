// The synchronisation run of f_sync: the start checks, the opening of the
// foreign database, and for every collection that takes part the two passes
// (foreign rows looked up in the local database, then local rows looked up in
// the foreign database) with their questions and the collection's summary.
//
// The user decides every change. The answers are written as they are given,
// inside one transaction on each database: Cancel and the normal end store
// them; a failure undoes the whole run on both sides and says so.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>

#include <memory>

#include "exchange/sync_items.h"
#include "exchange/sync_window.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "store/collections.h"
#include "store/exchange_rows.h"
#include "store/progress_window.h"
#include "store/session.h"
#include "store/utilities.h"
#include "store/view_protocol.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCompareTitle = QStringLiteral("Synchronizing local and foreign databases");
constexpr qint64 kBreatheMs = 100;

// The password of the foreign database, typed masked.
QString Ask_foreign_password() {
    const QString prompt = QStringLiteral("Password of database?");
    const bool was_open = GLB_input_box_open;
    GLB_input_box_open = true;
    struct Restore {
        bool was;
        ~Restore() { GLB_input_box_open = was; }
    } restore{was_open};
    if (dynamic_cast<platform::QtDialogs*>(&platform::dialogs())) {
        bool ok = false;
        const QString typed = QInputDialog::getText(QApplication::activeWindow(), platform::applicationTitle(), prompt,
                                                    QLineEdit::Password, QString(), &ok);
        return ok ? typed : QString();
    }
    return platform::dialogs().input(prompt, QString(), QString());
}

bool Password_refused(const platform::Error& e) {
    return e.number() == platform::kErrBadPassword || e.number() == platform::kErrInvalidArgument;
}

enum class Outcome { Done, Cancelled };

struct Counts {
    qint32 imported = 0;
    qint32 exported = 0;
    qint32 local_overwritten = 0;
    qint32 foreign_overwritten = 0;
    qint64 total() const { return qint64(imported) + exported + local_overwritten + foreign_overwritten; }
};

class Sync_run {
public:
    Sync_run(f_sync& window, platform::Database& local, platform::Database& foreign)
        : w_(window), local_(local), foreign_(foreign) {
        breathe_.start();
    }

    // The collections, in slot order; Cancelled when the user ended the run.
    Outcome Collections() {
        for (int k = 1; k <= kSyncSlots; ++k) {
            if (!GLB_coll_available[k] || !GLB_coll_visible[k]) continue;
            if (w_.check_included[k]->isHidden() || !w_.check_included[k]->isChecked()) continue;
            name_ = GLB_coll_name[k];
            counts_ = {};
            if (f_please_wait* p = Please_wait_window()) {
                p->Label1->setText(QStringLiteral("Checking collection \"") + name_ + QLatin1Char('"'));
                p->set_layout();
            }
            platform::doEvents();
            Set_hourglass(true);
            w_.setEnabled(false);
            if (Pass_a() == Outcome::Cancelled || Pass_b() == Outcome::Cancelled) return Outcome::Cancelled;
            if (counts_.total() > 0) {
                Set_hourglass(false);
                platform::msgBox(QStringLiteral("Synchronization of collection \"") + name_ +
                                 QStringLiteral("\" terminated.") + kCrLf + kCrLf +
                                 QStringLiteral("Items imported from foreign database: ") +
                                 QString::number(counts_.imported) + kCrLf +
                                 QStringLiteral("Items exported to foreign database: ") +
                                 QString::number(counts_.exported) + kCrLf +
                                 QStringLiteral("Items overwritten on local database: ") +
                                 QString::number(counts_.local_overwritten) + kCrLf +
                                 QStringLiteral("Items overwriten on foreign database: ") +
                                 QString::number(counts_.foreign_overwritten));
                Set_hourglass(true);
            }
        }
        return Outcome::Done;
    }

private:
    platform::Answer Ask(const QString& text, const QString& title) {
        Set_hourglass(false);
        const platform::Answer a = platform::msgBox(text, platform::Buttons::YesNoCancel, platform::Icon::None, title, 1);
        Set_hourglass(true);
        return a;
    }

    // Lets the program answer between rows of a long pass.
    void Breathe() {
        if (breathe_.elapsed() < kBreatheMs) return;
        platform::doEvents();
        breathe_.restart();
    }

    bool Import() const { return w_.c_import->isChecked(); }
    bool Export() const { return w_.c_export->isChecked(); }
    bool Overwrite_local() const { return w_.c_overwrite_local->isChecked(); }
    bool Overwrite_foreign() const { return w_.c_overwrite_foreign->isChecked(); }

    // True when every twin differs from the row: the twins then stand on the
    // first of them, and difference holds the text of that pair (the one the
    // questions describe and the copies concern). False when a twin equals
    // the row.
    static bool All_twins_differ(platform::Recordset& twins, const platform::Recordset& row, bool twins_are_local,
                                 QString& difference) {
        QString first;
        qint64 first_pos = -1;
        for (twins.moveFirst(); !twins.eof(); twins.moveNext()) {
            QString diff;
            const bool differs = twins_are_local ? Sync_rows_differ(twins, row, diff) : Sync_rows_differ(row, twins, diff);
            if (!differs) return false;
            if (first_pos < 0) {
                first_pos = twins.absolutePosition();
                first = diff;
            }
        }
        twins.setAbsolutePosition(first_pos);
        difference = first;
        return true;
    }

    Outcome Pass_a() {
        auto rows = Open_collection_rows(foreign_, name_);
        for (; !rows->eof(); rows->moveNext()) {
            Breathe();
            auto twins = Open_sync_key_rows(local_, name_, rows->text(QStringLiteral("cat")),
                                            rows->text(QStringLiteral("item_title")));
            if (twins->eof()) {
                if (!Import()) continue;
                const auto a = Ask(QStringLiteral("The following item does not exist in the local database. Do you "
                                                  "want to import it?") +
                                       kCrLf + kCrLf + Describe_sync_item(name_, *rows),
                                   QStringLiteral("Importing from foreign database"));
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*rows, *twins, true);
                    ++counts_.imported;
                }
                continue;
            }
            if (!Overwrite_local() && !Overwrite_foreign()) continue;
            QString difference;
            if (!All_twins_differ(*twins, *rows, true, difference)) continue;
            if (Overwrite_local()) {
                const auto a = Ask(difference + kCrLf + QStringLiteral("Do you want to copy item FROM FOREIGN TO LOCAL?"),
                                   kCompareTitle);
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*rows, *twins, false);
                    ++counts_.local_overwritten;
                    continue;
                }
            }
            if (Overwrite_foreign()) {
                const auto a = Ask(difference + kCrLf + QStringLiteral("Do you want to copy item FROM LOCAL TO FOREIGN?"),
                                   kCompareTitle);
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*twins, *rows, false);
                    ++counts_.foreign_overwritten;
                }
            }
        }
        return Outcome::Done;
    }

    Outcome Pass_b() {
        auto rows = Open_collection_rows(local_, name_);
        for (; !rows->eof(); rows->moveNext()) {
            Breathe();
            auto twins = Open_sync_key_rows(foreign_, name_, rows->text(QStringLiteral("cat")),
                                            rows->text(QStringLiteral("item_title")));
            if (twins->eof()) {
                if (!Export()) continue;
                const auto a = Ask(QStringLiteral("The following item does not exist in the foreign database. Do you "
                                                  "want to export it?") +
                                       kCrLf + kCrLf + Describe_sync_item(name_, *rows),
                                   QStringLiteral("Exporting to foreign database"));
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*rows, *twins, true);
                    ++counts_.exported;
                }
                continue;
            }
            if (!Overwrite_local() && !Overwrite_foreign()) continue;
            QString difference;
            if (!All_twins_differ(*twins, *rows, false, difference)) continue;
            if (Overwrite_local()) {
                const auto a =
                    Ask(difference + kCrLf + QStringLiteral("Do you want to copy from foreign to local?"), kCompareTitle);
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*twins, *rows, false);
                    ++counts_.local_overwritten;
                    continue;
                }
            }
            if (Overwrite_foreign()) {
                const auto a =
                    Ask(difference + kCrLf + QStringLiteral("Do you want to copy from local to foreing?"), kCompareTitle);
                if (a == platform::Answer::Cancel) return Outcome::Cancelled;
                if (a == platform::Answer::Yes) {
                    Copy_sync_item(*rows, *twins, false);
                    ++counts_.foreign_overwritten;
                }
            }
        }
        return Outcome::Done;
    }

    f_sync& w_;
    platform::Database& local_;
    platform::Database& foreign_;
    QString name_;
    Counts counts_;
    QElapsedTimer breathe_;
};

}  // namespace

void f_sync::Esegui() {
    if (running_) return;
    // Start checks: nothing is opened until both pass.
    if (!c_overwrite_local->isChecked() && !c_overwrite_foreign->isChecked() && !c_import->isChecked() &&
        !c_export->isChecked()) {
        platform::msgBox(QStringLiteral("Please select at least one option."));
        return;
    }
    if (VL_foreign_database.trimmed().isEmpty() || !Path_exist(VL_foreign_database)) {
        platform::msgBox(QStringLiteral("Please select a valid foreign database"));
        Choose_foreign_database();
        return;
    }
    if (!GLB_db) return;
    if (Same_database_file(VL_foreign_database, GLB_db_path)) {
        platform::msgBox(QStringLiteral("You have selected the current datbase, choose another one."));
        Choose_foreign_database();
        return;
    }

    running_ = true;
    const QPointer<f_sync> self(this);
    std::unique_ptr<platform::Database> foreign;
    bool failed = false;
    auto closing = [&] {
        foreign.reset();
        Set_hourglass(false);
        Unload_please_wait();
        if (failed) platform::msgBox(QStringLiteral("No change was stored in either database."));
        platform::msgBox(QStringLiteral("Synchronization terminated."));
        if (self) {
            running_ = false;
            setEnabled(true);
        }
    };

    // Opening, exclusively, first with the password of the open database.
    try {
        const platform::OpenMode exclusive{true, false};
        try {
            foreign = platform::Database::open(VL_foreign_database, GLB_password, exclusive);
        } catch (const platform::Error& e) {
            if (!Password_refused(e)) throw;
            const QString typed = Ask_foreign_password();
            try {
                if (typed.isEmpty()) throw platform::Error(platform::kErrBadPassword, QString());
                foreign = platform::Database::open(VL_foreign_database, typed, exclusive);
            } catch (const platform::Error& again) {
                if (!Password_refused(again)) throw;
                platform::msgBox(QStringLiteral("Invalid password"));
                closing();
                return;
            }
        }
    } catch (const std::exception& e) {
        Show_error(e);
        closing();
        return;
    }

    f_please_wait* progress = Show_please_wait(QString());
    QFont font = progress->Label1->font();
    font.setPointSize(10);
    font.setBold(false);
    progress->Label1->setFont(font);
    progress->Label1->setText(QStringLiteral("Synchronzing local and foreign databases") + kCrLf +
                              QStringLiteral("This make take a few minutes..."));
    progress->set_layout();

    try {
        platform::Transaction foreign_changes(*foreign);
        platform::Transaction local_changes(*GLB_db);
        Sync_run run(*this, *GLB_db, *foreign);
        run.Collections();
        foreign_changes.commit();
        local_changes.commit();
    } catch (const std::exception& e) {
        failed = true;
        Set_hourglass(false);
        Show_error(e);
    }
    closing();
}
