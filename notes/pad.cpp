/*
 * Shows one free text in a box for editing and moves it between its row in the store, the box and
 * files on disk. Load reads the row, fills the box and keeps in Pad_saved_text the text as the box
 * holds it. Pad_save tests dirty_ first and then compares the box with that copy, so an unchanged
 * text is not written again. Save_as and Export_text_to_notepad write the box's present text,
 * saved or not, and change neither dirty_ nor Pad_saved_text, so the pad still counts as unsaved
 * afterwards.
 */
#include "notes/pad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "notes/navigation_rules.h"
#include "notes/note_rules.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "platform/text_box.h"
#include "store/globals.h"
#include "store/notes_rows.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {
constexpr int kPadIcon = 57;
constexpr int kVkF12 = 123;

// Writes the text with CR LF line ends and a final CR LF to the file,
// replacing it only once the whole text is written.
void Write_text_file(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + path);
    // The result of write is not tested here: QSaveFile remembers a failed write, and commit then
    // returns false and leaves an existing file at the path as it was.
    file.write((Text_for_store(text) + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit()) throw platform::Error(61, QStringLiteral("Disk full: ") + path);
}
}  // namespace

f_pad::f_pad() {
    setObjectName(QStringLiteral("f_pad"));
    t_testo = new QPlainTextEdit(this);
    t_testo->setObjectName(QStringLiteral("t_testo"));
    t_testo->setFont(QFont(QStringLiteral("Courier New"), 9));
    t_testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    b_save_and_exit = button("b_save_and_exit", QStringLiteral("Sa&ve and exit"));
    b_save = button("b_save", QStringLiteral("&Save  (F12)"));
    b_save_as = button("b_save_as", QStringLiteral("Save &as..."));
    b_clear = button("b_clear", QStringLiteral("&Clear"));
    b_cancel = button("b_cancel", QStringLiteral("&Exit without saving"));
    pic_adjust = platform::sizeGripLabel(this);

    auto* row = new QHBoxLayout;
    row->setSpacing(platform::twipsToPixels(120));
    for (QPushButton* b : {b_save_and_exit, b_save, b_save_as, b_clear, b_cancel}) row->addWidget(b, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(platform::twipsToPixels(100), 4, 4, 2);
    main->addWidget(t_testo, 1);
    main->addLayout(row);
    main->addWidget(pic_adjust, 0, Qt::AlignRight);

    using platform::connectGuarded;
    connectGuarded(b_save, &QPushButton::clicked, this, [this] { Pad_save(false); });
    connectGuarded(b_save_and_exit, &QPushButton::clicked, this, [this] {
        // After a failed save the window stays open with its text. After a good one a further
        // Pad_save returns early, so closing neither asks nor writes again.
        if (Pad_save(false)) Unload();
    });
    connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { Unload(); });
    connectGuarded(b_clear, &QPushButton::clicked, this, [this] {
        t_testo->clear();
        t_testo->setFocus(Qt::OtherFocusReason);
    });
    connectGuarded(b_save_as, &QPushButton::clicked, this, [this] { Save_as(); });
    // This also fires when Load fills the box, which is why Load resets dirty_ after that step.
    connectGuarded(t_testo, &QPlainTextEdit::textChanged, this, [this] {
        dirty_ = true;
        GLB_idle_seconds = 0;
    });
    Preview_keys();
}

void f_pad::Load() {
    GLB_pad_open = true;
    Attach_to_main_window(QStringLiteral("Pad"), Menu_form_picture(kPadIcon));
    Set_hourglass(true);
    QString content;
    Pad_load_row(content);
    // The window takes its place and size and shows before its box gets the
    // text: a paragraph goes over its whole length each time it is laid out
    // (a second a megabyte), so the text is laid out once, at the box's size,
    // rather than first at no width and again when the window shows. The
    // hourglass stays until the text is shown.
    Pad_restore_position();
    Fit_form_in_main_window(Frame());
    if (frame_) frame_->show();
    else show();
    const QString shown = Text_for_box(content);
    Set_box_long_plain_text(t_testo, shown);
    // Pad_save compares this copy with Box_text, so it is kept in the box's form and not the
    // stored one; otherwise a text nobody edited could count as changed.
    Pad_saved_text = Text_as_box_holds(shown);
    dirty_ = false;
    Set_hourglass(false);
    t_testo->setFocus(Qt::OtherFocusReason);
}

void f_pad::Focus_first() {
    t_testo->setFocus(Qt::OtherFocusReason);
}

// True means the caller may go on: nothing had changed, the text was saved, or the user answered
// No. A No leaves dirty_ and Pad_saved_text as they are, so the next call finds the same unsaved
// change.
bool f_pad::Pad_save(bool ask) {
    // The box is read only after a change: a long text is not read back for nothing.
    if (!dirty_) return true;
    const QString text = Box_text(t_testo);
    // dirty_ tells that the box was touched, not that it differs: a letter typed and deleted again
    // ends here without a write.
    if (text == Pad_saved_text) return true;
    if (ask) {
        const platform::Answer a =
            platform::msgBox(QStringLiteral("Do you want to save the changes?"), platform::Buttons::YesNo,
                             platform::Icon::None, GLB_product_short_name + QStringLiteral(" - Pad"));
        if (a != platform::Answer::Yes) return true;
    }
    Set_hourglass(true);
    try {
        Pad_save_row(Text_for_store(text));
    } catch (const std::exception& e) {
        // Not written (the database in use by another program, a full disk):
        // the text stays in the pad for another try.
        Set_hourglass(false);
        Show_error(e);
        return false;
    }
    // Both are updated after the write has returned, so a failed write leaves the pad marked as
    // changed and the next try writes it.
    Pad_saved_text = text;
    dirty_ = false;
    Set_hourglass(false);
    return true;
}

void f_pad::Save_as() {
    const QString last = Parametro_da_registro(QStringLiteral("last_saved_file"));
    QString start = Parent_dir_of_path(last);
    if (!File_name_of_path(last).isEmpty()) start = last;
    const QString chosen = platform::services().dialogs->saveFile(
        QStringLiteral("Save as"), start, QStringLiteral("Text file (*.txt);;All files (*.*)"));
    if (chosen.isEmpty()) return;
    try {
        Write_text_file(chosen, Box_text(t_testo));
    } catch (const platform::Error& e) {
        Show_error(e.number(), e.description());
        return;
    }
    // Recorded after the write succeeded: a cancelled or failed save keeps the earlier path as the
    // next suggestion.
    Scrivi_parametro_in_registro(QStringLiteral("last_saved_file"), chosen);
}

void f_pad::Export_text_to_notepad() {
    // The temporary file serves to reserve a unique name. Automatic removal is off because the
    // file must outlive this object for the program that opens it.
    QTemporaryFile file(Temp_directory() + QStringLiteral("/TMP.XXXXXX.") + GLB_editor_extension);
    file.setAutoRemove(false);
    if (!file.open()) throw platform::Error(75, QStringLiteral("Path/File access error: ") + file.fileTemplate());
    const QString path = file.fileName();
    file.close();
    // chopped drops the last two characters before Write_text_file adds its own final CR LF. It
    // needs a text of at least two characters.
    Write_text_file(path, Pad_export_text(platform::now(), Box_text(t_testo)).chopped(2));
    last_export_ = path;
    Open_path_or_search(path);
}

void f_pad::Form_KeyDown(int& KeyCode, int& Shift, QObject* from) {
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        if (GLB_sound_playing) Stop_sound();
        Unload();
        return;
    }
    if (KeyCode == kVkF12) {
        KeyCode = 0;
        Pad_save(false);
        return;
    }
    // The global hot keys go first and may set KeyCode to 0, which marks the key as used; the
    // insertion below then does not run.
    Handle_global_hot_key(Shift, KeyCode);
    if (KeyCode != 0 && from == t_testo && KeyCode == 84 && Shift == (kShiftMask | kCtrlMask)) {
        Insert_date_time(t_testo, KeyCode, Shift);
        KeyCode = 0;
    }
}

void f_pad::Pad_restore_position() {
    QWidget* main = Main_window_face().window();
    const platform::TwipsRect m = main ? platform::windowTwips(main) : platform::TwipsRect{0, 0, 12000, 9000};
    const double M = m.height, N = m.width;
    bool has = false;
    // Sizes come before places, because a missing top or left is centred from them. With a main
    // window 9000 high and a stored height of 6000 but no top, top becomes (9000 - 500 - 6000) / 2
    // = 1250. A stored height above 8500 is cut to 8500.
    double height = Stored_place(QStringLiteral("f_pad_height"), has);
    height = !has || height > M - 500 ? M - 500 : height;
    double width = Stored_place(QStringLiteral("f_pad_width"), has);
    width = !has || width > N ? N : width;
    double top = Stored_place(QStringLiteral("f_pad_top"), has);
    top = !has ? (M - 500 - height) / 2 : (top < 45000 ? top : 0);
    double left = Stored_place(QStringLiteral("f_pad_left"), has);
    left = !has ? (N - width) / 2 : (left < 45000 ? left : 0);
    platform::setWindowTwips(Frame(), {left, top, width, height});
    Keep_form_on_screen(Frame());
}

void f_pad::Salva_posizione_non_tagmap_window() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(QStringLiteral("f_pad_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_pad_left"), QString::number(r.left));
    Set_general_param(QStringLiteral("f_pad_width"), QString::number(r.width));
    Set_general_param(QStringLiteral("f_pad_height"), QString::number(r.height));
}

// The result is false after a failed write, not after a No, which counts as leave to close.
bool f_pad::Form_QueryUnload() {
    return Pad_save(!GLB_save_without_asking);
}

void f_pad::Form_Unload() {
    Salva_posizione_non_tagmap_window();
    GLB_pad_open = false;
}
