// The synchronisation run of f_sync: the start checks, the opening of the
// foreign database, and for every collection that takes part the two passes
// (foreign rows looked up in the local database, then local rows looked up in
// the foreign database) with their questions and the collection's summary.
//
// The user decides every change. Each answer is stored when it is given, in
// the one database it changes; no transaction spans a question. A failure
// stops the run and says how many items were stored in each database before
// it; Cancel stops it; neither undoes what was stored.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QPointer>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "exchange/sync_items.h"
#include "exchange/sync_window.h"
#include "frame/messages.h"
#include "frame/progress_aside.h"
#include "frame/progress_window.h"
#include "frame/view_protocol.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/opening.h"
#include "store/collections.h"
#include "store/exchange_rows.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCompareTitle = QStringLiteral("Synchronizing local and foreign databases");
constexpr qint64 kBreatheMs = 100;
// The engine's number for a file that cannot be opened for writing.
constexpr long kErrCannotWrite = 3051;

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

QString Items_text(qint64 n) { return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n); }

bool Password_refused(const platform::Error& e) {
    return e.number() == platform::kErrBadPassword || e.number() == platform::kErrInvalidArgument;
}

enum class Outcome { Done, Cancelled };

// What a run that failed (or stopped) had stored before, database by database.
QString Sync_stored_text(qint64 local, qint64 foreign, const QString& before = QStringLiteral("the error")) {
    if (local == 0 && foreign == 0) return QStringLiteral("No change was stored in either database.");
    return QStringLiteral("Stored before %1: %2 in the local database, %3 in the foreign database.")
        .arg(before, Items_text(local), Items_text(foreign));
}

// The session connection the run writes into was closed while the program
// answered between its steps (a password change, another database opened).
struct Session_closed {};

struct Counts {
    qint32 imported = 0;
    qint32 exported = 0;
    qint32 local_overwritten = 0;
    qint32 foreign_overwritten = 0;
    qint64 total() const { return qint64(imported) + exported + local_overwritten + foreign_overwritten; }
};

// The key of a row as the engine matches it in a key query: category and
// title equal, ignoring the case of the letters A to Z. (The key query may
// find more twins than rows with this key, never fewer.)
QString Fold_ascii(QString text) {
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    qsizetype i = 0;
    while (i < n && !(p[i] >= QLatin1Char('A') && p[i] <= QLatin1Char('Z'))) ++i;
    if (i == n) return text;  // nothing to fold: no copy
    QChar* q = text.data();
    for (; i < n; ++i)
        if (q[i] >= QLatin1Char('A') && q[i] <= QLatin1Char('Z')) q[i] = QChar(q[i].unicode() + 32);
    return text;
}
using Sync_key = QPair<QString, QString>;

// The items of one database by collection (its name folded as the engine
// compares it), each with its key, in the order of a collection's walk: by
// category, then by number. The walk needs only the folded key of a row and
// whether its compared values are those of a twin: they are kept as digests
// of their bytes. Rows whose bytes differ from every twin's (also those the
// rule of the comparison still finds equal) are read again whole and
// compared by the rule.
struct Keyed_row {
    qint64 item_nr = 0;
    Sync_key key;
    quint64 key_digest = 0;
    std::array<quint64, 4> values{};
};
using Rows_by_collection = QHash<QString, std::vector<Keyed_row>>;

// The digests of a row's compared values and of its key: Qt's 64-bit hash
// of their bytes, for telling rows apart (not against an adversary).
std::array<quint64, 4> Value_digests(const Sync_row_view& r) {
    return {qHash(r.content, 1), qHash(r.mark, 2), qHash(r.item_id, 3), qHash(r.date_ref, 4)};
}
quint64 Key_digest(const Sync_key& key) { return qHashMulti(5, key.first, key.second); }

Rows_by_collection Rows_by_collection_of(platform::Database& db) {
    Rows_by_collection out;
    QByteArray last_collection;
    std::vector<Keyed_row>* rows = nullptr;
    Walk_sync_rows(db, [&](const Sync_row_view& r) {
        if (!rows || r.collection != last_collection) {
            last_collection = r.collection.toByteArray();
            rows = &out[Fold_ascii(QString::fromUtf8(r.collection))];
        }
        Sync_key key{Fold_ascii(QString::fromUtf8(r.cat)), Fold_ascii(QString::fromUtf8(r.title))};
        const quint64 key_digest = Key_digest(key);
        rows->push_back({r.item_nr, std::move(key), key_digest, Value_digests(r)});
    });
    for (auto& rows : out)
        std::sort(rows.begin(), rows.end(), [](const Keyed_row& a, const Keyed_row& b) {
            const int c = a.key.first.compare(b.key.first);
            return c != 0 ? c < 0 : a.item_nr < b.item_nr;
        });
    return out;
}

// One pass: the rows of one database walked and looked up in the other.
struct Pass_texts {
    bool walks_foreign;          // pass A walks the foreign rows, pass B the local ones
    const char* missing;         // the question for a row without a twin
    const char* missing_title;
    const char* to_local;        // the questions for a differing pair
    const char* to_foreign;
};
constexpr Pass_texts kPassA{true, "The following item does not exist in the local database. Do you want to import it?",
                            "Importing from foreign database", "Do you want to copy item FROM FOREIGN TO LOCAL?",
                            "Do you want to copy item FROM LOCAL TO FOREIGN?"};
constexpr Pass_texts kPassB{false, "The following item does not exist in the foreign database. Do you want to export it?",
                            "Exporting to foreign database", "Do you want to copy from foreign to local?",
                            "Do you want to copy from local to foreing?"};

// Every change is stored as the user answers it, in its own short write to
// the one database it changes: nothing is held open while a question waits,
// and neither Cancel nor a failure undoes what was stored before.
class Sync_run {
public:
    Sync_run(f_sync& window, platform::Database& local, platform::Database& foreign)
        : w_(window), local_(local), foreign_(foreign), closings_(GLB_session_closings) {
        breathe_.start();
    }

    // Items stored so far in each database, over the whole run.
    qint64 stored_local = 0;
    qint64 stored_foreign = 0;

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
            Check_session();
            Set_hourglass(true);
            w_.setEnabled(false);
            if (!read_) {
                // The two files are read side by side, each on its own connection.
                // (The future waits for its thread when it goes, also on an error.)
                auto local = std::async(std::launch::async, [this] { return Rows_by_collection_of(local_); });
                foreign_rows_ = Rows_by_collection_of(foreign_);
                local_rows_ = local.get();
                read_ = true;
            }
            QSet<Sync_key> changed;
            if (Pass(kPassA, changed) == Outcome::Cancelled || Pass(kPassB, changed) == Outcome::Cancelled)
                return Outcome::Cancelled;
            if (counts_.total() > 0) {
                Set_hourglass(false);
                const Progress_aside aside;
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
            // (The window of the questions, or of the summary, stays up for
            // the next collection's first question, or until the run has gone
            // on a moment without one: see Breathe.)
            if (aside_) Progress_back();
        }
        return Outcome::Done;
    }

private:
    // The busy pointer goes with the progress window while questions follow
    // one another, and comes back with it.
    platform::Answer Ask(const QString& text, const QString& title) {
        if (!aside_) {
            Set_hourglass(false);
            aside_.emplace();
        }
        const platform::Answer a =
            platform::msgBox(text, platform::Buttons::YesNoCancel, platform::Icon::None, title, 1);
        answered_.start();
        Check_session();
        return a;
    }
    void Progress_back() {
        aside_.reset();
        Set_hourglass(true);
    }

    // Lets the program answer between rows of a long pass. The question
    // window, kept up while questions follow one another, goes, and the
    // progress window, aside meanwhile, comes back once the run has gone on
    // a moment without one.
    void Breathe() {
        // (Also the window of a message that a command given meanwhile showed.)
        questions_.pause(kBreatheMs);
        if (aside_ && answered_.elapsed() >= kBreatheMs) Progress_back();
        if (breathe_.elapsed() < kBreatheMs) return;
        platform::doEvents();
        Check_session();
        breathe_.restart();
    }

    // After the program answered: the local connection must be the one the
    // run began with. A closed one is not touched again (its object is gone).
    void Check_session() const {
        if (GLB_session_closings != closings_ || !GLB_db) throw Session_closed{};
    }

    bool Import() const { return w_.c_import->isChecked(); }
    bool Export() const { return w_.c_export->isChecked(); }
    bool Overwrite_local() const { return w_.c_overwrite_local->isChecked(); }
    bool Overwrite_foreign() const { return w_.c_overwrite_foreign->isChecked(); }

    enum class Twins { None, Same, AllDiffer };

    // Compares the row with its twins, leaving out the twins that are
    // another's (skip), and, once they differ from the row, those that
    // another row of its side equals (taken). AllDiffer: the twins then
    // stand on the first of them that counts, and difference holds the text
    // of that pair (the one the questions describe and the copies concern).
    // Same: a twin equals the row. None: no twin counts.
    static Twins Compare_twins(platform::Recordset& twins, const platform::Recordset& row, bool twins_are_local,
                               const std::function<bool(const platform::Recordset&)>& skip,
                               const std::function<bool(const platform::Recordset&)>& taken, QString& difference) {
        if (twins.eof()) return Twins::None;  // freshly opened: no row at all
        QString first;
        qint64 first_pos = -1;
        for (twins.moveFirst(); !twins.eof(); twins.moveNext()) {
            if (skip(twins)) continue;
            QString diff;
            const bool differs = twins_are_local ? Sync_rows_differ(twins, row, diff) : Sync_rows_differ(row, twins, diff);
            if (!differs) return Twins::Same;
            if (taken(twins)) continue;
            if (first_pos < 0) {
                first_pos = twins.absolutePosition();
                first = diff;
            }
        }
        if (first_pos < 0) return Twins::None;
        twins.setAbsolutePosition(first_pos);
        difference = first;
        return Twins::AllDiffer;
    }

    // Both databases are read once, side by side, at the first collection; a
    // pass settles in memory every row that needs no question (a twin with
    // the very same compared values, or no option that applies). A row that may need one is read
    // again, with its twins, from the databases as they stand, and handled
    // by the rules of a single row. The keys of rows the collection's
    // answers changed are always read again; rows added by an import are
    // copies of their twin and need no question in the second pass.
    Outcome Pass(const Pass_texts& t, QSet<Sync_key>& changed) {
        platform::Database& walked_db = t.walks_foreign ? foreign_ : local_;
        platform::Database& other_db = t.walks_foreign ? local_ : foreign_;
        const QString collection = Fold_ascii(name_);
        const std::vector<Keyed_row> none;
        const auto rows_of = [&](const Rows_by_collection& side) -> const std::vector<Keyed_row>& {
            const auto found = side.constFind(collection);
            return found == side.cend() ? none : *found;
        };
        const std::vector<Keyed_row>& walked = rows_of(t.walks_foreign ? foreign_rows_ : local_rows_);
        // The rows of the other side by the digest of their key.
        std::vector<std::pair<quint64, const Keyed_row*>> others;
        for (const Keyed_row& r : rows_of(t.walks_foreign ? local_rows_ : foreign_rows_)) others.push_back({r.key_digest, &r});
        std::sort(others.begin(), others.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // The digests of the walked rows' keys: a row whose key another
        // walked row shares may find its twins taken by that row.
        std::vector<quint64> walked_keys;
        for (const Keyed_row& r : walked) walked_keys.push_back(r.key_digest);
        std::sort(walked_keys.begin(), walked_keys.end());
        const auto shares_its_key = [&](const Keyed_row& r) {
            const auto range = std::equal_range(walked_keys.begin(), walked_keys.end(), r.key_digest);
            return range.second - range.first > 1;
        };
        const bool missing_option = t.walks_foreign ? Import() : Export();
        const bool overwrite = Overwrite_local() || Overwrite_foreign();

        for (const Keyed_row& walk : walked) {
            Breathe();
            if (changed.isEmpty() || !changed.contains(walk.key)) {
                bool found = false, same = false;
                auto twin = std::lower_bound(others.begin(), others.end(), walk.key_digest,
                                             [](const auto& a, quint64 d) { return a.first < d; });
                for (; twin != others.end() && twin->first == walk.key_digest && !same; ++twin) {
                    if (twin->second->key != walk.key) continue;
                    found = true;
                    same = twin->second->values == walk.values;
                }
                if (found) {
                    // A twin may be another row's: the row may still be missing.
                    if (same || (!overwrite && !(missing_option && shares_its_key(walk)))) continue;
                } else if (!missing_option && !overwrite) {
                    continue;
                }
            }
            if (Row(t, walked_db, other_db, walk.item_nr, changed) == Outcome::Cancelled) return Outcome::Cancelled;
        }
        return Outcome::Done;
    }

    // The rules for one row of a pass, on the rows as they stand. A key whose
    // rows this changes goes into changed.
    Outcome Row(const Pass_texts& t, platform::Database& walked_db, platform::Database& other_db, qint64 item_nr,
                QSet<Sync_key>& changed) {
        auto row = Open_item_row(walked_db, item_nr);
        if (row->eof()) return Outcome::Done;  // gone since the pass began
        const auto key_of = [](const platform::Recordset& rs) {
            return Sync_key{Fold_ascii(rs.text(QStringLiteral("cat"))), Fold_ascii(rs.text(QStringLiteral("item_title")))};
        };
        auto twins =
            Open_sync_key_rows(other_db, name_, row->text(QStringLiteral("cat")), row->text(QStringLiteral("item_title")));
        // A row this run added is the copy of the row it came from, and the
        // twin of that row only: two items of one title that the other side
        // lacks are offered one after the other, not the second one as a
        // change of the first one's copy.
        QHash<qint64, qint64>& copies = t.walks_foreign ? copies_in_local_ : copies_in_foreign_;
        const auto another_s_copy = [&](const platform::Recordset& twin) {
            if (copies.isEmpty()) return false;
            const auto found = copies.constFind(twin.value(QStringLiteral("item_nr")).toLongLong());
            return found != copies.cend() && *found != item_nr;
        };
        // A twin that another row of this side equals is that row's twin:
        // two items of one title on this side and one of them on the other
        // leave the second one missing there, offered for import or export,
        // never as a change of the first one's twin (which would lose one of
        // the two, and be asked again at every run).
        std::unique_ptr<platform::Recordset> siblings;
        const auto taken = [&](const platform::Recordset& twin) {
            if (!siblings)
                siblings = Open_sync_key_rows(walked_db, name_, row->text(QStringLiteral("cat")),
                                              row->text(QStringLiteral("item_title")));
            for (siblings->moveFirst(); !siblings->eof(); siblings->moveNext()) {
                if (siblings->value(QStringLiteral("item_nr")).toLongLong() == item_nr) continue;
                QString ignored;
                if (!(t.walks_foreign ? Sync_rows_differ(twin, *siblings, ignored)
                                      : Sync_rows_differ(*siblings, twin, ignored)))
                    return true;
            }
            return false;
        };
        QString difference;
        const Twins found = Compare_twins(*twins, *row, t.walks_foreign, another_s_copy, taken, difference);
        if (found == Twins::None) {
            if (!(t.walks_foreign ? Import() : Export())) return Outcome::Done;
            const auto a = Ask(QString::fromLatin1(t.missing) + kCrLf + kCrLf + Describe_sync_item(name_, *row),
                               QString::fromLatin1(t.missing_title));
            if (a == platform::Answer::Cancel) return Outcome::Cancelled;
            if (a != platform::Answer::Yes) return Outcome::Done;
            Copy_sync_item(*row, *twins, true);
            copies.insert(twins->value(QStringLiteral("item_nr")).toLongLong(), item_nr);
            changed.insert(key_of(*row));
            if (t.walks_foreign) {
                ++counts_.imported;
                ++stored_local;
            } else {
                ++counts_.exported;
                ++stored_foreign;
            }
            return Outcome::Done;
        }
        if (!Overwrite_local() && !Overwrite_foreign()) return Outcome::Done;
        if (found == Twins::Same) return Outcome::Done;
        platform::Recordset& local = t.walks_foreign ? *twins : *row;
        platform::Recordset& foreign = t.walks_foreign ? *row : *twins;
        // Copies one side over the other; both keys, before and after, count as changed.
        const auto copy = [&](platform::Recordset& from, platform::Recordset& over) {
            changed.insert(key_of(over));
            Copy_sync_item(from, over, false);
            changed.insert(key_of(from));
        };
        if (Overwrite_local()) {
            const auto a = Ask(difference + kCrLf + QString::fromLatin1(t.to_local), kCompareTitle);
            if (a == platform::Answer::Cancel) return Outcome::Cancelled;
            if (a == platform::Answer::Yes) {
                copy(foreign, local);
                ++counts_.local_overwritten;
                ++stored_local;
                return Outcome::Done;
            }
        }
        if (Overwrite_foreign()) {
            const auto a = Ask(difference + kCrLf + QString::fromLatin1(t.to_foreign), kCompareTitle);
            if (a == platform::Answer::Cancel) return Outcome::Cancelled;
            if (a == platform::Answer::Yes) {
                copy(local, foreign);
                ++counts_.foreign_overwritten;
                ++stored_foreign;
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
    // The run's questions, one after another in one window.
    const platform::QuestionSeries questions_;
    std::optional<Progress_aside> aside_;
    QElapsedTimer answered_;
    const quint64 closings_;
    bool read_ = false;
    Rows_by_collection local_rows_, foreign_rows_;
    // The rows this run added to each database, by their number there, with
    // the number of the row each is a copy of.
    QHash<qint64, qint64> copies_in_local_, copies_in_foreign_;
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
    auto closing = [&] {
        foreign.reset();
        Set_hourglass(false);
        Unload_please_wait();
        platform::msgBox(QStringLiteral("Synchronization terminated."));
        if (self) {
            running_ = false;
            setEnabled(true);
            // The keyboard comes back where the run began (the window, off
            // during the run, gave it up): Esc closes it, space runs it again.
            b_execute->setFocus(Qt::OtherFocusReason);
        }
    };

    // Opening, exclusively, first with the password of the open database.
    try {
        // The run writes into the foreign file as the user answers: a file or
        // folder it cannot write (a read-only copy, a write-protected stick)
        // is refused before any question, not at the first Yes.
        const QString unwritable = Unwritable_file_reason(VL_foreign_database);
        if (!unwritable.isEmpty())
            throw platform::Error(kErrCannotWrite, QStringLiteral("Database '") + VL_foreign_database +
                                                       QStringLiteral("' cannot be written: ") + unwritable +
                                                       QLatin1Char('.'));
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
        // The run reads the whole foreign file and writes the answers into
        // it: a file of another program or a damaged one (a page overwritten,
        // which a read may not meet until a write spreads the damage) is
        // refused before any question.
        Check_database_shape(*foreign);
        bool whole = false;
        try {
            whole = foreign->quickCheck() == QLatin1String("ok");
        } catch (const platform::Error&) {
        }
        if (!whole) throw Not_our_database(VL_foreign_database);
        // A store of the older shape has no reference dates: it takes the
        // field, as every database the program opens does, so that its items
        // are compared and copied like any other's.
        Ensure_date_ref_field(*foreign);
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

    Sync_run run(*this, *GLB_db, *foreign);
    try {
        run.Collections();
    } catch (const Session_closed&) {
        // Each answer was stored whole when it was given: nothing is half-written.
        Write_trace(QStringLiteral("f_sync stopped: the local database was closed during the synchronization"));
        Set_hourglass(false);
        // The run is over: the progress window goes before the messages, which it would cover.
        Unload_please_wait();
        platform::msgBox(QStringLiteral("The local database was closed during the synchronization (by a change of its "
                                        "password or of the database), so the synchronization has stopped.") +
                         kCrLf + kCrLf +
                         Sync_stored_text(run.stored_local, run.stored_foreign, QStringLiteral("the stop")));
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Unload_please_wait();
        Show_error(e);
        platform::msgBox(Sync_stored_text(run.stored_local, run.stored_foreign));
    }
    closing();
}
