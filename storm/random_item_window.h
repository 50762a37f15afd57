#pragma once
// The random item window f_random_item ("random view"): a small borderless
// child window of the main window that shows one item of a selection (its
// title, optionally its collection and category) or one picture of a folder,
// and replaces it by another one chosen at random every few seconds. Up to 25
// are open at once, each in a slot of GLB_random_item_forms, created by
// Open_random_items through the view registry. Places and sizes are twips.
//
// The window's capabilities live in separate files: its identity, life cycle
// and view protocol (random_item_window.cpp), the random choice and the
// history (random_choice.cpp), showing an entry (random_display.cpp), the
// special effects (random_effects.cpp), the menu (random_commands.cpp), the
// keys (random_keys.cpp) and the mouse and dragging (random_mouse.cpp); the
// rules they follow are in random_item_rules.h.

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "frame/view_protocol.h"
#include "platform/twips.h"
#include "storm/random_item_rules.h"

class QAction;
class QMdiSubWindow;
class QMenu;

class f_random_item : public QWidget, public View {
    Q_OBJECT
public:
    f_random_item();
    ~f_random_item() override;

    ViewKind kind() const override { return ViewKind::RandomItem; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return Frame(); }
    // Refresh: Rinfresca; NotePlace: Set_previous_center.
    bool performs(ViewAction action) const override;
    // form_attributes: the shown item, the window's query, the slot of the
    // collection of its selection (0 without one), no fourth value.
    ViewAttributes attributes() override;
    void Rinfresca();

    // Public operations.
    void display_tag(bool force);
    void Set_previous_center();

    QWidget* Frame() const;
    int Slot_number() const { return Slot; }
    const random_item::History& History() const { return history_; }

    QLabel* lab_collection = nullptr;
    QLabel* lab_cat = nullptr;
    QLabel* lab_item = nullptr;
    QLabel* picx = nullptr;
    platform::FormTimer* Timer1 = nullptr;
    // Steps the fading or the colour-and-size effect of the item label.
    platform::FormTimer* timer_special = nullptr;

    QMenu* m_popup = nullptr;
    QAction *m_close, *m_autochange, *m_selection_change_on_off, *m_random_item_position_change, *m_color_change,
        *m_col_and_cat_visible, *m_interval_of_random_item_change, *m_interval_of_special_effect_modulation,
        *m_fading, *m_special_color_effect, *m_display_next_item, *m_display_previous_item, *m_view_image,
        *m_change_selection, *m_table_view_of_item;

    // Commands.
    void Random_item_choose(bool force);
    void Random_item_next();
    void Random_item_previous();
    void m_autochange_Click();
    void m_selection_change_on_off_Click();
    void m_random_item_position_change_Click();
    void m_color_change_Click();
    void m_col_and_cat_visible_Click();
    void m_interval_of_random_item_change_Click();
    void m_interval_of_special_effect_modulation_Click();
    void With_interval_box_open(const std::function<void()>& ask);
    void m_fading_Click();
    void m_special_color_effect_Click();
    void m_view_image_Click();
    void m_change_selection_Click();
    void m_table_view_of_item_Click();
    void Form_KeyDown(int& key_code, int& shift);
    void Form_KeyPress(int& key_ascii);
    void Form_Activate();

protected:
    void run_action(ViewAction action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build_menu();
    void Form_Load();
    bool Load_content();
    void Form_Unload();
    void Close_frame();
    void Timer1_Timer();
    void timer_special_Timer();
    void Fading_step();
    void Colour_and_size_step();
    void Effect_restart();
    void Switch_effect(bool fading);
    void Set_item_size(double points);
    void Fit_window_to_item();
    QColor Main_back_colour() const;
    void Restart_timer();
    bool Load_selection();
    void Show_popup(const QPoint& global_pos);
    void Start_window_drag(const QPoint& global_pos);
    void Drop_window(const QPoint& global_pos, QObject* control);
    bool Frame_resized(QEvent* event);
    double Main_width() const;
    double Main_height() const;
    QSize Layout_labels(bool picture);

    QString Window_sql;
    QString Window_selection;
    int Slot = 0;
    bool Loading = false;
    bool unloaded_ = false;
    bool reloading_ = false;
    std::vector<RandomSelectionRow> rows_;
    bool rows_loaded_ = false;
    ItemStoreStamp rows_stamp_;
    QString Picture_folder;
    QStringList Picture_files;
    std::vector<bool> Picture_shown;
    random_item::History history_;
    bool Auto_change = true;
    bool Selection_change = true;
    bool Colour_change = true;
    bool Position_change = true;
    bool Colcat_visible = false;
    qint64 Shown_item_nr = 0;
    QString Picture_path;
    double Previous_center = 0;
    double Mouse_down_time = 0;
    bool Interval_box_open = false;
    // The effects' state: the fading colour and target, and whether the text
    // rises (fading) or grows (colour and size).
    random_item::Fade Effect;
    QPoint drag_start_;
    QPoint drag_frame_start_;
    bool pressed_ = false;
    QPointer<QMdiSubWindow> frame_;
    // The frame as a plain object, to compare with what the filter watches:
    // while the frame is being destroyed it is no longer a sub-window.
    const QObject* frame_object_ = nullptr;
};
