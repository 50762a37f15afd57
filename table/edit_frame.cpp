// The table window's edit frame: New, Edit, Delete and Save, the mode of the
// frame and its buttons, the frame filled from the current row or emptied,
// and the rules by which a typed change starts an edit and enables Save.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "frame/refresh.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/line_ends.h"
#include "platform/text_box.h"
#include "store/collections.h"
#include "store/map_names.h"
#include "store/table_rows.h"
#include "store/text_rules.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/table_window.h"
#include "table/value_tests.h"

namespace {

// The code moves the edit frame between showing a record and editing one, with VL_edit_mode as the
// state: "ins" and "edit" mean an edit is under way, and Table_end_edit_mode empties it.
// Table_show_current_record copies the current grid row into the fields under VL_filling_fields,
// which makes the change handlers ignore what the code itself writes. A change by the user goes
// through Table_switch_to_edit_mode to b_edit_Click and then decides whether Save is enabled. New,
// Edit and Delete first call Check_save, which can stop them. The content box is tracked apart
// from the other fields, so that long texts are seldom read back or filled again.
constexpr long kHighlight = 0xFFFFC0;

// Raises a flag for the length of a block and puts back the value it had, not simply false. Scopes
// can therefore nest: an inner one finds true and leaves true, and only the outer one brings back
// false. Early returns restore the flag too.
class FillingScope {
public:
    explicit FillingScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FillingScope() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

// The button's colour itself is the state: b_add_Click asks here whether a new record is already
// being entered.
bool isHighlighted(const QPushButton* b) {
    return b->palette().color(QPalette::Button) == platform::colorFromPacked(kHighlight);
}

// The next identifier of a collection: the largest numeric Id (rounded) plus 1.
QString nextNumericId(const QString& collection) {
    // Starting from 0 gives an empty collection, or one without numeric identifiers, the number 1.
    // A value of 7.6 is rounded to 8, so the next identifier is 9.
    double max = 0;
    for (const QString& id : Item_ids_of_collection(collection)) {
        if (!Is_numeric_text(id)) continue;
        const double v = Numeric_value(id);
        if (v > max) max = static_cast<double>(qRound64(v));
    }
    return QString::number(static_cast<qint64>(max) + 1);
}

}  // namespace

// ---- Grid helpers ----------------------------------------------------------------

int f_gentabx::Grid_rows() const { return model->rowCount(); }

int f_gentabx::Current_row() const {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Moves to a row from code. suppress_row_change_ is raised around the move and last_row_ is set by
// hand, so the move is not taken for the user's. A row out of range changes nothing. Column 7
// stands in when there is no current cell or its column is hidden.
void f_gentabx::Set_current_row(int row) {
    if (row < 0 || row >= model->rowCount()) return;
    const bool old = suppress_row_change_;
    suppress_row_change_ = true;
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 7;
    if (grid->isColumnHidden(column)) column = 7;
    grid->setCurrentIndex(model->index(row, column));
    grid->selectRow(row);
    suppress_row_change_ = old;
    last_row_ = row;
}

// The scroll bar's value is taken as the row at the top. b_delete_Click reads it before the rows
// change and hands it to Set_top_row afterwards, so the view does not jump.
int f_gentabx::Top_row() const { return grid->verticalScrollBar()->value(); }

void f_gentabx::Set_top_row(int row) { grid->verticalScrollBar()->setValue(row); }

// ---- Content field -----------------------------------------------------------------

namespace {

// The box's own filling turns CR LF, CR alone and LF alone into its line
// breaks, as it does these characters; the box's text then reads back as the
// text with line feeds only when the text holds none of them but CR and LF.
bool Reads_back_as_line_feeds(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) return false;
    }
    return true;
}

}  // namespace

// Puts a stored text into the box and remembers it in loaded_content_, so that Content_text can
// give back exactly that text while the box is unchanged.
void f_gentabx::Set_content_text(const QString& text) {
    // The row shown again as it is (after a save, a refresh, a requery):
    // the box keeps its text, and the place the user scrolled to. Filling
    // it again took seconds for a content of megabytes.
    if (VL_filling_fields && content_box_as_loaded_ && text == loaded_content_ && !content_fill_pending_) return;
    loaded_content_ = text;
    // While the window loads, the box waits for its place (Form_Load fills it).
    content_fill_pending_ = VL_loading && !t_item_content->isVisible() && !text.isEmpty();
    if (content_fill_pending_) {
        const bool old = setting_content_;
        setting_content_ = true;
        Set_box_plain_text(t_item_content, QString());
        setting_content_ = old;
        shown_content_.clear();
        shown_content_known_ = false;
        // The box is empty here but counts as loaded, so Content_text returns the waiting text and
        // not an empty one.
        content_box_as_loaded_ = true;
        return;
    }
    {
        const bool old = setting_content_;
        setting_content_ = true;
        // The box makes its own line breaks of CR LF: the stored text goes in
        // as it is, without a converted copy of it.
        Set_box_plain_text(t_item_content, text);
        setting_content_ = old;
    }
    // What the box shows, to tell an edit undone from a change: worked out
    // from the text when first needed rather than read back from the box.
    shown_content_.clear();
    // For ordinary text the comparison copy is left to Shown_content. Text with one of the special
    // characters must be read back now, before the user can type, since it cannot be worked out
    // later.
    shown_content_known_ = !Reads_back_as_line_feeds(text);
    if (shown_content_known_) shown_content_ = Box_text(t_item_content);
    content_box_as_loaded_ = true;
}

// Fills its copy on the first call and keeps it until Set_content_text loads another text.
const QString& f_gentabx::Shown_content() const {
    if (!shown_content_known_) {
        shown_content_ = platform::lineFeeds(loaded_content_);
        shown_content_known_ = true;
    }
    return shown_content_;
}

QString f_gentabx::Content_text() const {
    // Nothing changed in the box: what was read, without reading megabytes back.
    if (content_box_as_loaded_) return loaded_content_;
    const QString t = Box_text(t_item_content);
    // An edit that was undone gives back the stored text with its own line ends. With "a", LF, "b"
    // stored, typing a letter and removing it returns the LF as it was; a real change turns the
    // line ends into CR LF.
    if (t == Shown_content()) return loaded_content_;
    return platform::crLineFeeds(t);
}

// ---- Modes and buttons -----------------------------------------------------------------

void f_gentabx::Set_button_highlight(QPushButton* b, bool on) {
    QPalette p = b->palette();
    // Switching off takes the application's own button colour, so the button follows the current
    // style instead of a fixed colour.
    p.setColor(QPalette::Button, on ? platform::colorFromPacked(kHighlight)
                                    : QApplication::palette(b).color(QPalette::Button));
    b->setPalette(p);
}

// The modes "delete" and "find" do not count as edits. Filter_changed relies on this answer to
// leave a pending edit in the frame alone.
bool f_gentabx::Edit_in_progress() const {
    return VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0 ||
           VL_edit_mode.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0;
}

bool f_gentabx::Table_edit_has_focus() const {
    if (!fra_edit->isEnabled()) return false;
    // The filter fields count as well, so b_edit_Click does not pull the focus away from someone
    // typing in a filter.
    return VL_mark_focused || VL_cat_focused || VL_collection_focused || VL_id_focused || VL_title_focused ||
           VL_content_focused || VL_filter_mark_focused || VL_filter_date_ref_focused || VL_filter_cat_focused ||
           VL_filter_title_focused || VL_filter_content_focused;
}

void f_gentabx::b_add_Click() {
    if (isHighlighted(b_add)) return;
    bool ask = true, ok = true;
    // A pending edit is settled before any field is emptied. When ok comes back false, the frame
    // and its mode stay as they are.
    Check_save(ask, ok);
    if (!ok) return;
    VL_edit_mode = QStringLiteral("ins");
    Set_button_highlight(b_add, true);
    fra_edit->setEnabled(true);
    grid->setEnabled(false);
    shown_exp_ = shown_rem_ = shown_ref_ = {};  // a new record has no stored dates
    {
        // Without this scope, emptying the fields would look like typing to the change handlers,
        // which would start an edit and judge Save on half-filled fields.
        FillingScope filling(VL_filling_fields);
        t_mark->clear();
        t_item_title->clear();
        t_cat->clear();
        t_item_id->clear();
        Set_content_text(QString());
        t_collection->setText(VL_all_collections ? GLB_coll_name[43] : VL_coll_name);
        if (t_date_ref->checkBoxShown()) t_date_ref->setValue(QDateTime());
        const QDateTime now = platform::now();
        if (VL_with_dates) {
            for (platform::DateTimeField* p : {t_date_exp, t_date_rem}) {
                p->setValue(now);
                p->setValue(QDateTime());
            }
        }
        // The reference date ends up empty where the field has a check box and at the current time
        // where it has none. Collection 6 gets the current time in either case, a few lines below.
        t_date_ref->setValue(now);
        if (t_date_ref->checkBoxShown()) t_date_ref->setValue(QDateTime());
        b_save->setEnabled(false);
        // Identifiers are numbered within one collection, so none is proposed while the table
        // shows all collections.
        if (!VL_all_collections) t_item_id->setText(nextNumericId(VL_coll_name));
        if (VL_coll_idx == 6) t_date_ref->setValue(platform::now());
        if (VL_last_cat.isEmpty()) VL_last_cat = QStringLiteral("Misc");
        t_cat->setText(VL_last_cat);
    }
    t_item_title->setFocus();
    // Table_end_edit_mode undoes these steps: it enables the buttons and the grid and shows the
    // filters again. Until then the disabled New button also makes insert_content refuse.
    for (QPushButton* b : {b_add, b_edit, b_delete, b_find}) b->setEnabled(false);
    fra_filters->hide();
}

void f_gentabx::b_edit_Click() {
    // Without a record the method returns with the mode unchanged. The change handlers recognise
    // this by asking Edit_in_progress again after the switch.
    if (Grid_rows() < 1 || VL_item_nr == 0) return;
    bool ask = true, ok = true;
    Check_save(ask, ok);
    if (!ok) return;
    VL_edit_mode = QStringLiteral("edit");
    fra_edit->setEnabled(true);
    for (QPushButton* b : {b_save, b_edit, b_delete, b_find, b_add}) b->setEnabled(false);
    Set_button_highlight(b_edit, true);
    // An edit often starts with a keystroke in a field. Moving the focus then would send the
    // following letters to the title.
    if (!Table_edit_has_focus()) t_item_title->setFocus();
    fra_filters->hide();
    grid->setEnabled(false);
    // In collections 7 and 8 a record without an identifier gets the largest numeric one plus 1:
    // with 4, 12 and "x" in use it becomes 13. Text that is not numeric counts as 0.
    if ((VL_coll_idx == 7 || VL_coll_idx == 8) && t_item_id->text().isEmpty()) {
        qint64 max = 0;
        for (const QString& id : Item_ids_of_collection(VL_coll_name))
            max = std::max<qint64>(max, Is_numeric_text(id) ? static_cast<qint64>(Numeric_value(id)) : 0);
        t_item_id->setText(QString::number(max + 1));
    }
}

void f_gentabx::b_delete_Click() {
    if (Grid_rows() < 1) return;
    bool ask = true, ok = true;
    Check_save(ask, ok);
    if (!ok) return;
    if (platform::msgBox(QStringLiteral("Do you really want to delete record \"") + t_item_title->text() +
                             QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Deleting record"),
                         2) != platform::Answer::Yes) {
        grid->setFocus();
        return;
    }
    // Counted before the deletion, so 1 means that this record is the category's last. A No to
    // either question leaves the record in place.
    if (Count_items_in_category(t_collection->text(), t_cat->text()) == 1 &&
        platform::msgBox(QStringLiteral("This is the last item of a category. If you delete it, the category will "
                                        "also be deleted. Do you want to proceed?"),
                         platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Deleting record"),
                         2) != platform::Answer::Yes) {
        grid->setFocus();
        return;
    }
    int pos = Current_row();
    if (pos < 0) pos = 0;
    const int top = Top_row();
    const qint64 item = model->itemNr(pos);
    Delete_table_item(item);
    // The row is taken out of the model's list instead of running the query again, so the other
    // rows keep their order. From items 5, 8, 9, deleting row 1 leaves 5, 9, and row 1 now shows
    // item 9.
    QVector<qint64> rest = model->numbers();
    rest.remove(pos);
    model->setNumbers(rest);
    if (Grid_rows() == 0) {
        Table_clear_edit_fields();
        Table_show_count();
        Refresh_all_views();
        return;
    }
    // After the last row is deleted the selection moves up by one: with three rows and pos 2, two
    // rows remain and pos becomes 1.
    if (pos > Grid_rows() - 1) pos = Grid_rows() - 1;
    Set_current_row(pos);
    Set_top_row(top);
    Table_show_current_record();
    VL_edit_mode = QStringLiteral("delete");
    Table_end_edit_mode();
    // Must follow Table_end_edit_mode: the count enables Edit and Delete only while VL_edit_mode
    // is empty.
    Table_show_count();
    Refresh_all_views();
    grid->setFocus();
}

void f_gentabx::b_save_Click() {
    // Here ask is false, whereas New, Edit and Delete pass true. If ok comes back false, the edit
    // stays open with its fields as typed.
    bool ask = false, ok = true;
    Check_save(ask, ok);
    if (ok) Table_end_edit_mode();
}

void f_gentabx::Table_end_edit_mode() {
    b_save->setEnabled(false);
    for (QPushButton* b : {b_add, b_edit, b_delete, b_find}) b->setEnabled(true);
    // Edit and Delete were enabled with the others just above, but they need a record to work on.
    if (VL_record_count == 0) {
        b_edit->setEnabled(false);
        b_delete->setEnabled(false);
    }
    fra_filters->show();
    fra_filters->setEnabled(true);
    for (QPushButton* b : {b_add, b_edit, b_save}) Set_button_highlight(b, false);
    grid->setEnabled(true);
    grid->setVisible(true);
    grid->setFocus();
    VL_edit_mode.clear();
    if (t_filter_title->text() == QStringLiteral("§new item§")) {
        {
            // Each cleared field would otherwise ask for a query of its own. With VL_querying
            // raised they are ignored, and one requery follows after the block.
            FillingScope querying(VL_querying);
            for (QLineEdit* f : {t_filter_collection, t_filter_cat, t_filter_title, t_filter_content}) f->clear();
        }
        Table_requery_keep_position();
    }
}

void f_gentabx::Table_switch_to_edit_mode() {
    if (!Edit_in_progress()) b_edit_Click();
}

// ---- The frame and the current row -------------------------------------------------------

void f_gentabx::Table_show_current_record() {
    const int row = Current_row();
    TableRow r;
    // No rows, no current row and a row whose values cannot be read all end the same way, with an
    // empty, disabled frame.
    if (Grid_rows() < 1 || row < 0 || !model->rowValues(row, r)) {
        Table_clear_edit_fields();
        return;
    }
    // The menu entries and the selected folder are reset first, so nothing of the previous record
    // remains when the tests below do not apply.
    m_open_or_run_current_item->setVisible(false);
    m_open_random_map_with_thumbnails_from_directory->setEnabled(false);
    GLB_selected_folder.clear();
    FillingScope filling(VL_filling_fields);
    fra_edit->setEnabled(true);
    VL_item_nr = r.item_nr;
    t_mark->setText(r.mark);
    t_collection->setText(r.collection);
    t_cat->setText(r.cat);
    // Remembered as the category that b_add_Click proposes for the next new record.
    VL_last_cat = r.cat;
    VL_current_seq = r.seq;
    if (VL_with_dates) {
        t_date_exp->setValue(r.date_expiry);
        t_date_rem->setValue(r.date_remind);
    }
    if (r.date_ref.isValid()) {
        t_date_ref->setValue(r.date_ref);
    } else {
        t_date_ref->setValue(platform::now());
        if (t_date_ref->checkBoxShown()) t_date_ref->setValue(QDateTime());
    }
    // Each stored date is kept beside what its field reports, so these lines must come after the
    // fields have been set.
    shown_exp_ = {true, r.date_expiry, t_date_exp->value()};
    shown_rem_ = {true, r.date_remind, t_date_rem->value()};
    // A reference date that cannot be emptied (the Journal's) shows the
    // current date for none stored, and a save writes what it shows.
    shown_ref_ = {r.date_ref.isValid() || t_date_ref->checkBoxShown(), r.date_ref, t_date_ref->value()};
    t_item_id->setText(r.item_id);
    t_item_title->setText(r.title);
    // A record is read from its first letter: a title or mark wider than its
    // field shows its beginning, not its end where setting a text leaves the
    // cursor.
    for (QLineEdit* f : {t_mark, t_collection, t_cat, t_item_id, t_item_title}) f->setCursorPosition(0);
    Set_content_text(r.content);
    // Holds the texts as read from the row, not as the fields give them back.
    shown_texts_ = {r.item_nr, r.collection, r.cat, r.mark, r.item_id, r.title, r.content};
    VL_cur_colcat = r.collection + QStringLiteral(": ") + r.cat;
    GLB_active_colcat = VL_cur_colcat;

    const QString& content = r.content;
    if (content.startsWith(QLatin1String("PICDIR="), Qt::CaseInsensitive)) {
        // Skips the seven characters of "PICDIR=", whatever their case. The folder counts only if
        // it exists.
        const QString folder = content.mid(7);
        if (!folder.isEmpty() && QFileInfo(folder + QLatin1Char('/')).isDir()) GLB_selected_folder = folder;
    }
    m_open_or_run_current_item->setVisible(true);
    m_open_or_run_current_item->setText(
        (Has_link_marker(r.title, content) ? QStringLiteral("Run current item") : QStringLiteral("Open current item")) +
        QStringLiteral(" (ENTER or double click)"));
    if (content.contains(QLatin1Char('/'))) {
        // Reduces the content to a bare path: "picdir=/photos/cats/" followed by CR LF loses the
        // line end, then the prefix, then the slash, and "/photos/cats" is left. A content of "/"
        // alone becomes empty and is skipped.
        QString s = Trim_blanks(content);
        while (s.endsWith(QLatin1String("\r\n"))) s.chop(2);
        if (s.startsWith(QLatin1String("picdir="), Qt::CaseInsensitive)) s = s.mid(7);
        if (s.endsWith(QLatin1Char('/'))) s.chop(1);
        // The command is offered only for an existing folder that directly holds at least one such
        // picture. QDir matches these patterns without regard to case.
        if (!s.isEmpty() && QFileInfo(s).isDir() &&
            !QDir(s).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.gif"), QStringLiteral("*.bmp")},
                               QDir::Files)
                 .isEmpty()) {
            m_open_random_map_with_thumbnails_from_directory->setEnabled(true);
            GLB_selected_folder = s;
        }
    }
    b_save->setEnabled(false);
}

// The state of the frame when there is no record to show. Disabling fra_edit also makes
// Table_edit_has_focus answer false.
void f_gentabx::Table_clear_edit_fields() {
    FillingScope filling(VL_filling_fields);
    for (QLineEdit* f : {t_cat, t_collection, t_mark, t_item_id, t_item_title}) f->clear();
    Set_content_text(QString());
    VL_current_seq.clear();
    shown_exp_ = shown_rem_ = shown_ref_ = {};
    shown_texts_ = {};
    b_save->setEnabled(false);
    GLB_active_colcat.clear();
    VL_cur_colcat.clear();
    fra_edit->setEnabled(false);
    m_open_or_run_current_item->setVisible(false);
}

void f_gentabx::insert_content(const QString& text) {
    if (!b_add->isEnabled()) {
        platform::msgBox(QStringLiteral("Content cannot be inserted now."));
        return;
    }
    b_add_Click();
    // Check_save may have stopped b_add_Click, and then the text must not replace the content of
    // the record on show.
    if (VL_edit_mode == QLatin1String("ins")) Set_content_text(text);
    t_item_title->setFocus();
}

// ---- Change rules ------------------------------------------------------------------------

bool f_gentabx::Edit_test_a() const {
    // True as soon as one field holds more than blanks or one date is set. The box is read only
    // when mark, category and title are all blank, which spares reading a long content in most
    // cases.
    return !Trim_blanks(t_mark->text()).isEmpty() || !Trim_blanks(t_cat->text()).isEmpty() ||
           !Trim_blanks(t_item_title->text()).isEmpty() || !Trim_blanks(Box_text(t_item_content)).isEmpty() ||
           t_date_rem->hasDate() || t_date_exp->hasDate() || t_date_ref->hasDate();
}

// Like Edit_test_a, but the identifier counts and the dates do not.
bool f_gentabx::Edit_test_b() const {
    return !Trim_blanks(t_mark->text()).isEmpty() || !Trim_blanks(t_cat->text()).isEmpty() ||
           !Trim_blanks(t_item_title->text()).isEmpty() || !Trim_blanks(t_item_id->text()).isEmpty() ||
           !Trim_blanks(Box_text(t_item_content)).isEmpty();
}

void f_gentabx::Edit_field_changed(QWidget* f) {
    if (VL_filling_fields || VL_loading) return;
    Table_switch_to_edit_mode();
    if (!Edit_in_progress()) return;  // no record to edit
    // The field that changed picks the test. If only an identifier is left, a change to it passes
    // test B, while emptying the mark fails test A and disables Save.
    const bool test_b = f == t_item_id || f == t_item_title || f == t_item_content;
    const bool pass = test_b ? Edit_test_b() : Edit_test_a();
    b_save->setEnabled(pass);
    // A changed category enables Save but does not colour the button.
    if (pass && f != t_cat) Set_button_highlight(b_save, true);
}

void f_gentabx::t_date_exp_Change() {
    if (VL_filling_fields || VL_loading) return;
    Table_switch_to_edit_mode();
    if (!Edit_in_progress()) return;
    {
        // The reminder date follows the expiry date. The scope keeps this copy from being handled
        // as a second change by the user.
        FillingScope filling(VL_filling_fields);
        t_date_rem->setValue(t_date_exp->value());
    }
    const bool pass = Edit_test_a();
    b_save->setEnabled(pass);
    if (pass) Set_button_highlight(b_save, true);
}

void f_gentabx::t_date_ref_Change() {
    if (VL_filling_fields || VL_loading) return;
    // In collection 6 the reference date cannot be emptied: the current time is put back and no
    // edit starts. The record's own collection name is compared, so the rule also holds in a table
    // of all collections.
    if (t_collection->text().compare(GLB_coll_name[6], Qt::CaseInsensitive) == 0 && !t_date_ref->hasDate()) {
        FillingScope filling(VL_filling_fields);
        t_date_ref->setValue(platform::now());
        return;
    }
    Table_switch_to_edit_mode();
    if (!Edit_in_progress()) return;
    // No test of the other fields here: emptying the date is a change worth saving too.
    b_save->setEnabled(true);
    Set_button_highlight(b_save, true);
}
