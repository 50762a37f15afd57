#pragma once
// The item editor f_edit: one item's title and content in a child window of
// the main window, saved on request, asked about on closing, and kept in step
// with changes other windows make to the item. The same window shows an item
// as a sticky note: a small light-yellow window without buttons, its commands
// in the "Do" menu, with its own remembered place per item.
//
// Up to 500 editors are open at once, each in its editor slot of the view
// registry (GLB_edit_forms, GLB_edit_in_use). An opener sets GLB_edit_item_nr
// (and GLB_edit_as_sticky, GLB_edit_preset_title, GLB_edit_preset_content),
// creates the window through the registry and loads it.
//
// Contents are stored with CR LF line ends; the text boxes hold "\n".

#include <QPointer>
#include <QString>
#include <QWidget>

#include "frame/view_protocol.h"
#include "store/notes_rows.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class f_edit : public QWidget, public View {
    Q_OBJECT
public:
    f_edit();
    ~f_edit() override;

    // ---- View protocol ---------------------------------------------------------
    ViewKind kind() const override { return ViewKind::Editor; }
    void Load() override;    // Form_Load
    void Unload() override;  // the closing sequence; a Cancel keeps the window
    void Show() override;
    QWidget* window() override { return this; }
    // Refresh: Rinfresca; TakeDroppedItem: t_testo_DragDrop.
    bool performs(ViewAction action) const override;
    // form_attributes: its item, no query, slot 0; whether it is a sticky
    // note (Get_sticky_format).
    ViewAttributes attributes() override;
    void Rinfresca();

    void Salva_posizione_non_tagmap_window();
    // The window's frame in the main window (the sub-window), or the window itself.
    QWidget* Frame() const;

    // ---- Commands --------------------------------------------------------------
    void Save_command();          // F12, "Save (F12)"
    void Save_and_exit_command(); // "Save and exit"
    void Exit_without_saving();   // "Exit without saving"
    void Edit_find_text();        // F3, "Find (F3)"
    void Print_command();         // "Print"
    void m_delete_this_note_Click();
    void n_no_sticky_note_Click();
    // An item dragged from another view (GLB_drag_view_item_nr) dropped on the content.
    void t_testo_DragDrop();
    // The key handler of the window (key codes and shift state as the hot keys take them).
    void Form_KeyDown(int& KeyCode, int& Shift);

    // ---- Controls ---------------------------------------------------------------
    QPlainTextEdit* t_title = nullptr;
    QPlainTextEdit* t_testo = nullptr;
    QLabel* lab_do = nullptr;
    QLabel* lab_save = nullptr;
    QPushButton* b_save_and_exit = nullptr;
    QPushButton* b_save = nullptr;
    QPushButton* b_find = nullptr;
    QPushButton* b_print = nullptr;
    QPushButton* b_cancel = nullptr;
    QLabel* pic_adjust = nullptr;
    QMenu* m_do = nullptr;
    QAction* m_save_and_exit = nullptr;
    QAction* m_save = nullptr;
    QAction* n_no_sticky_note = nullptr;
    QAction* m_delete_this_note = nullptr;
    QAction* m_exit_without_saving = nullptr;
    QAction* m_print = nullptr;
    QAction* m_find = nullptr;

protected:
    void run_action(ViewAction action) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // Re-reads the row into Edit_rs; false after "Item not found." (the window then closes).
    bool Edit_load_record();
    // Saves when a box differs from its baseline. ask: in, ask first; out, false
    // after Cancel. False when the save did not happen (Cancel, error, item gone).
    bool Edit_save_if_changed(bool& ask);
    void Edit_restore_position();
    void Layout_controls();
    void Show_marker();
    void Clear_marker();
    bool Changed_for_closing() const;
    // The content box differs from its baseline. Reads the box only after a
    // change of its text: a long content is not read back for nothing.
    bool Content_differs() const;
    // The content box's baseline: the text it holds now (as it gives it back).
    void Set_content_baseline(const QString& box_text);
    // The closing sequence; false when the user cancelled it.
    bool Closing_sequence();
    // Closes the window now without any question (item gone, deleted, exit).
    void Close_without_question();
    void Close_frame();
    void Activated();
    void Take_back_slot();
    QString Box_title() const;
    QString Box_content() const;
    void Set_boxes(const QString& title, const QString& content);

public:
    // ---- Window state ---------------------------------------------------------------
    bool Edit_loading = false;
    int Edit_slot = 0;
    qint64 Edit_item_nr = 0;
    bool Edit_sticky = false;
    QString Edit_orig_title;    // baselines, as the boxes hold them
    QString Edit_orig_content;
    Note_item Edit_rs;          // the row as last read
    QString Edit_find_string;
    int Edit_find_pos = 0;

private:
    // How the last call of Edit_save_if_changed ended.
    enum class Save_result { Saved, Unchanged, Declined, Cancelled, Failed, Gone };
    Save_result last_save_ = Save_result::Unchanged;
    QPointer<QMdiSubWindow> frame_;
    bool closed_ = false;          // the closing sequence ended: the window goes
    bool cancelled_close_ = false; // a cancelled closing: the next close request in the same turn is ignored
    // The stored texts the baselines were made from, as stored: the boxes show
    // some characters (line and paragraph separators) otherwise, so a refresh
    // compares the row with these. Unknown while the baselines are presets.
    bool stored_known_ = false;
    QString stored_title_;
    QString stored_content_;
    // The content box changed since its baseline was set (typing, a drop, a refresh).
    bool content_dirty_ = true;
    // A content given while the window is not shown goes into its box when
    // the window shows, sized: a box laid out anew at its first showing goes
    // over every line of a long text once more. Meanwhile the box's text is
    // this one.
    bool content_pending_ = false;
    bool filling_ = false;
    QString pending_content_;
    void Fill_pending_content();
    // Shows the content in its box (now, or when the window shows).
    void Set_content(const QString& content);
    void Set_stored_baseline(const QString& title, const QString& content);
};
