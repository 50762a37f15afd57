#pragma once
// The storm window f_storm ("random map"): up to 100 items, categories or
// collections, or up to 24 pictures, shown as coloured tags scattered over a
// child window of the main window. The tags drift, change colour and take
// the focus in turn; the user drags them, arranges them in a grid, opens
// their items in other views, renames, deletes and inserts items.
//
// One instance per open storm, in a slot of GLB_random_map_forms, created by
// Open_random_map through the view registry. Places and sizes are twips (15
// per pixel); colours are packed red + 256 * green + 65536 * blue.
//
// The window's capabilities live in separate files: its identity, life cycle
// and view protocol (storm_window.cpp), a tag (storm_tag.cpp), the first
// place of a tag and the window's saved place (placement.cpp), filling the
// window (tag_loading.cpp), the motion and colour tick (motion.cpp), the
// focus mode and the search for a tag (focus.cpp), the grid (grid.cpp), the
// keys (keys.cpp), the mouse, dragging and drops (drag_drop.cpp), the
// window's menu (window_commands.cpp), a tag's menu (tag_commands.cpp) and
// insertion (insertion.cpp); the rules they follow are in storm_rules.h.
//
// The tags (labels, pictures and the frame behind a focused picture) lie in
// one layer that the window paints in a single pass (tag_layer.cpp): moving
// or changing a tag asks for a repaint of the places it left and took, and
// the motion gathers a whole pass into one repaint.
//
// The window's state is its own: others see its tags, captions, menus and
// messages. Loading pictures and laying out a grid take one step per turn of
// the event loop, so the window stays live meanwhile, as the user sees it.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "frame/view_protocol.h"
#include "platform/twips.h"

class QAction;
class QFrame;
class QPainter;
class QRegion;
class QMdiSubWindow;
class QMenu;
class f_storm;

// A sound chosen with a storm window's Sound command is playing.
inline bool GLB_storm_sound = false;
// The grid hint was shown in this run of the program.
inline bool GLB_arrange_hint_shown = false;

namespace storm_module {
void reset();
}

// A tag label lab(k) or a tag picture picx(k).
class TagLayer;

class StormTag : public QLabel {
    Q_OBJECT
public:
    StormTag(f_storm* form, int index, bool picture, TagLayer* layer);
    const int Index;
    const bool Picture;
    QString Tag;  // item number as text, or a picture path; "" for a picture box without picture
    // The tool tip as the text it shows (the content preview, a title or a file name).
    QString Tip() const { return tip_; }
    void setTip(const QString& text);
    long ForeColor = 0;
    long BackColor = 0xFFFFFF;
    bool Bold = false;
    double FontSize = 10;
    // Place in the window, twips.
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return platform::pixelsToTwips(width()); }
    double Height() const { return platform::pixelsToTwips(height()); }
    void setLeft(double left);
    void setTop(double top);
    // Both at once: one move of the widget.
    void setPlace(double left, double top);
    void setCaption(const QString& caption);
    QString Caption() const { return text(); }
    void applyLook(bool transparent, long window_back_color);
    // A picture box's picture.
    void setPicture(const QPixmap& picture);
    // Paints the tag as shown at its place on the window's painter.
    void paintOn(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The label as painted: its text on its back colour, made once per look.
    const QPixmap& Look();
    // The window shows the tag's new look.
    void Repaint();
    f_storm* form_;
    TagLayer* tag_layer_;  // its parent, which paints it
    QPixmap cache_;       // the tag as painted: its text on its back colour
    QPixmap text_layer_;  // the text alone, and what it was made of
    QString layer_text_;
    QFont layer_font_;
    QColor layer_pen_;
    double left_ = 0, top_ = 0;
    QString tip_;
};

// The layer of the tags. It paints nothing and takes no repaints of its
// own: the window paints its children in their stacking order in its
// own paint, and each move, resize, show, hide, raise or change of look of
// a child asks the window to repaint the places concerned, or, while a
// motion pass gathers, adds them to that pass's one repaint.
class TagLayer : public QWidget {
    Q_OBJECT
public:
    explicit TagLayer(QWidget* window);
    // A widget made a child of the layer: painted by the window from now on.
    void adopt(QWidget* child);
    // The window shows `area` (layer pixels) anew.
    void repaint_area(const QRect& area);
    // Between these two the areas are gathered; the end repaints them
    // within `shown` (the part of the window that shows).
    void begin_gathering();
    void end_gathering(const QRegion& shown);
    // Paints the visible children within `region` in stacking order.
    void paint_children(QPainter& painter, const QRegion& region);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for the repaint a child's move, resize, show, hide, raise or new
    // look needs.
    void repaintFor(QWidget* child, QEvent* event);
    bool gathering_ = false;
    std::vector<QRect> gathered_;
};

class f_storm : public QWidget, public View {
    Q_OBJECT
public:
    f_storm();
    ~f_storm() override;

    // ---- View protocol and life cycle (storm_window.cpp) ---------------------
    ViewKind kind() const override { return ViewKind::RandomMap; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return Frame(); }
    // form_attributes: the current tag's item, the storm's query and what
    // its rows are, its collection slot and its title. It performs no action.
    ViewAttributes attributes() override;
    // The window's outer frame (the MDI sub-window, or the widget itself).
    QWidget* Frame() const;
    double Window_width() const;
    double Window_height() const;

    // ---- What the window shows -------------------------------------------------
    // Tags 1..Tag_count() in the order they were made (index 0 unused); a
    // deleted item's tag stays, hidden.
    int Tag_count() const { return Storm_tag_count; }
    StormTag* lab(int k) const { return k >= 1 && k <= storm_max() ? lab_[k] : nullptr; }
    StormTag* picx(int k) const { return k >= 1 && k <= storm_max() ? picx_[k] : nullptr; }
    bool Is_picture_tag(int k) const { return picx(k) && !picx(k)->Tag.isEmpty(); }

    // ---- Public operations -----------------------------------------------------
    void Find_tag();                 // focus.cpp
    void RANDOM_TAG(int& result);    // focus.cpp
    void Set_lab_position(int index);  // placement.cpp
    void ins_item();                 // insertion.cpp
    // A random-item window dragged onto this window lands here (x, y twips; drag_drop.cpp).
    void Drop_dragged_random_item(double x, double y);

    // ---- The two timers' ticks -------------------------------------------------
    void Timer1_Timer();       // motion and colour (motion.cpp)
    void Timer_focus_Timer();  // focus step (focus.cpp)

    // Menus: the window's popup and a tag's popup.
    QMenu* m_popup = nullptr;
    QAction *m_insert_item, *m_arrange_sorted, *m_arrange_unsorted, *m_auto_mode, *m_position_change, *m_color_change,
        *m_focus_mode, *m_sound, *m_use_pictures, *m_change_picture_size, *m_change_back_color, *m_transparent_tags,
        *m_find_item, *m_show_content, *m_exit;
    QMenu* m_popup_tag = nullptr;
    QAction *m_insert_map, *m_rename_tag, *m_del_tag, *m_table_view_of_tag, *m_map_view_of_tag, *m_sticky_note_of_tag,
        *m_show_image;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class StormTag;
    static int storm_max() { return 100; }

    // ---- Life cycle (storm_window.cpp) -------------------------------------------
    void Form_Load();
    // The rest of the load once the tags are there (at once for label tags,
    // after the last picture for a picture window).
    void Finish_load();
    void Form_Activate();
    void Form_QueryUnload();
    void Form_Unload();
    void Close_frame();
    void Build_menus();
    void Set_checks();
    void m_exit_Click();

    // ---- Placement and saved position (placement.cpp) ------------------------------
    void Storm_restore_position();
    void Storm_save_position();

    // ---- Tag loading (tag_loading.cpp) -------------------------------------------------
    bool Storm_load_tags();
    void Storm_load_pictures();
    // Adds the next picture of the candidates, then asks for the one after.
    void Load_next_picture();
    void End_picture_loading();
    bool Add_label_tag(int n, qint64 item_nr, const QString& title, const QString& content);
    void Add_picture_tag(int i, const QString& path);
    StormTag* Create_tag(int k);
    void Set_tag_colors(StormTag* label);

    // ---- Motion and colour (motion.cpp) --------------------------------------------------
    // The part of the window that shows, in its own pixels: the main
    // window's view less the windows above it.
    QRegion Shown_region() const;
    // A tag (its picture, for a picture tag) lies where it does not show.
    bool Out_of_view(int t, const QRegion& shown) const;
    void Storm_move_tags(const QRegion& shown);
    void Follow(int t);
    void Recolour(int k);

    // ---- Focus (focus.cpp) ------------------------------------------------------------------
    void Storm_focus_tag(int index);
    void Storm_unfocus_tag();
    void Storm_fit_tag_label(const QString& title);
    void Focus_label_font(StormTag* label);
    // The label back at the tags' usual font size.
    void Restore_tag_font(StormTag* label);

    // ---- Grid (grid.cpp) ---------------------------------------------------------------------
    void m_arrange_sorted_Click();
    void m_arrange_unsorted_Click();
    void Arrange_after_hint(int order);
    void Storm_arrange_tags(int random);
    // Places the next tag of the running arrangement, then asks for the one after.
    void Arrange_next_tag();
    void End_arrangement();

    // ---- Keys (keys.cpp) -------------------------------------------------------------------------
    void Form_KeyDown(int& key_code, int& shift);
    void Form_KeyPress(int& key_ascii);

    // ---- Mouse, drag and drop (drag_drop.cpp) ------------------------------------------------------
    void Popup_window_menu(bool set_open_flag);
    void Popup_tag_menu(int k, bool picture);
    void Tag_press(StormTag* tag, Qt::MouseButton button, QPointF pos);
    void Tag_move(StormTag* tag, QPointF global_pos);
    void Tag_release(StormTag* tag, QPointF global_pos);
    void Tag_double_click(StormTag* tag);
    void Place_dragged_tag(double px, double py);
    void Drop_on_background(double x, double y);
    void Drop_on_label(int k, double x, double y);
    void Storm_drop_on_picture(int k, double x, double y);
    void Show_picture_of_tag(int k);

    // ---- Window commands (window_commands.cpp) -----------------------------------------------------
    void m_auto_mode_Click();
    void m_position_change_Click();
    void m_color_change_Click();
    void m_focus_mode_Click();
    void m_sound_Click();
    void m_use_pictures_Click();
    void m_change_picture_size_Click();
    void m_change_back_color_Click();
    void m_transparent_tags_Click();
    void m_show_content_Click();
    void Storm_show_content();

    // ---- Tag commands (tag_commands.cpp) -------------------------------------------------------------
    void m_rename_tag_Click();
    void m_del_tag_Click();
    void m_table_view_of_tag_Click();
    void m_map_view_of_tag_Click();
    void m_sticky_note_of_tag_Click();

    // ---- Controls ------------------------------------------------------------------------------------
    QLabel* Template() const { return lab0_; }
    std::array<StormTag*, 101> lab_{};
    std::array<StormTag*, 101> picx_{};
    QLabel* lab0_ = nullptr;
    TagLayer* layer_ = nullptr;  // the tags and sfondo
    QFrame* sfondo = nullptr;
    QFrame* drag_frame = nullptr;
    platform::FormTimer* Timer1 = nullptr;
    platform::FormTimer* Timer_focus = nullptr;

    // ---- Window state --------------------------------------------------------------------------------
    QString Storm_picture_size_text;
    int Storm_picture_size = 150;
    bool Storm_sound_on = false;
    bool Storm_content_on = false;
    bool Storm_picture_mode = false;
    bool Storm_popup_open = false;
    int Storm_slot = 0;
    QString Storm_collection;
    QString Storm_title;
    HandedQuery Storm_query;  // the rows shown, what they are, and their collection slot
    qint64 Storm_item_nr = 0;
    qint64 Storm_last_item_nr = 0;
    bool Storm_loading = false;
    bool Storm_picture_down = false;
    qint64 Storm_popup_item_nr = 0;
    bool Storm_closing = false;
    bool Storm_busy = false;
    int Storm_drag_index = 0;
    double Storm_drag_left = 0, Storm_drag_top = 0;
    double Storm_last_input_time = 0;
    double Storm_focus_old_left = 0, Storm_focus_old_top = 0;
    bool Storm_focus_mode = true;
    int Storm_focused_index = 0;
    int Storm_tag_count = 0;
    double Storm_down_x = 0, Storm_down_y = 0;
    bool Storm_position_change = true;
    bool Storm_color_change = true;
    std::vector<bool> Storm_tag_active, Storm_tag_focused, Storm_tag_chosen, Storm_tag_fixed;
    std::vector<int> Storm_tag_dx, Storm_tag_dy;
    int Storm_drag_tag = 0;
    bool Storm_paused = false;
    int Storm_current_index = 0;
    int Storm_find_last_index = 0;
    std::optional<double> Storm_arrange_time;
    long Back_color = 0;

    QPointer<QMdiSubWindow> frame_;
    bool unloaded_ = false;
    bool dragging_ = false;
    long dialog_color_ = 0xFFFFFF;

    // A picture window's loading, one picture per turn of the event loop.
    struct PictureLoading {
        QStringList candidates;
        std::vector<bool> taken;
        int next = 1;    // the tag to add next
        int picked = 0;  // candidates taken so far
    };
    std::optional<PictureLoading> pictures_;

    // A running grid arrangement, one tag per turn of the event loop.
    struct Arrangement {
        bool random = false;
        std::vector<int> order;  // the caption order (sorted arrangement)
        int columns = 1, rows = 1;
        int row = 1, column = 1, k = 0;
        double x0 = 0, y0 = 0, row_height = 0, picture_step = 0;
        StormTag* previous = nullptr;
    };
    std::optional<Arrangement> arrangement_;
};
