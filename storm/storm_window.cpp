#include "storm/storm_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "startup/main_window.h"
#include "storm/storm_rules.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/item_rows.h"
#include "store/item_running.h"
#include "store/map_names.h"
#include "store/numbers.h"
#include "store/preference_values.h"
#include "store/refresh.h"
#include "store/screen_geometry.h"
#include "store/session.h"
#include "store/storm_rows.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/view_placement.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "platform/pictures.h"

namespace storm_module {
void reset() {
    GLB_storm_sound = false;
    GLB_arrange_hint_shown = false;
}
}  // namespace storm_module
static const platform::ModuleReset stormReset{&storm_module::reset};

namespace {

double Now() {
    return platform::monotonicMs() / 1000.0;
}

double Rnd() {
    return QRandomGenerator::global()->generateDouble();
}

int Draw(int n) {
    return static_cast<int>(std::floor(n * Rnd())) + 1;
}

qint64 Item_nr_of_tag(const StormTag* label) {
    return label ? static_cast<qint64>(storm::Leading_number(label->Tag)) : 0;
}

QPointF Twips(QPointF pixels) {
    return {pixels.x() * platform::twipsPerPixel(), pixels.y() * platform::twipsPerPixel()};
}

}  // namespace

// ---- Tags ---------------------------------------------------------------------

StormTag::StormTag(f_storm* form, int index, bool picture, QWidget* parent)
    : QLabel(parent), Index(index), Picture(picture), form_(form) {
    // A label paints itself from a picture of its text made once per look,
    // so moving it costs a copy, not a new layout of its text.
    setAutoFillBackground(false);
    if (!picture) setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMargin(0);
    hide();
}

void StormTag::setLeft(double left) {
    left_ = left;
    move(platform::twipsToPixels(left_), platform::twipsToPixels(top_));
}

void StormTag::setTop(double top) {
    top_ = top;
    move(platform::twipsToPixels(left_), platform::twipsToPixels(top_));
}

void StormTag::setCaption(const QString& caption) {
    setText(caption);
    cache_ = QPixmap();
}

void StormTag::paintEvent(QPaintEvent* event) {
    if (Picture) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull() || cache_.size() != size() * ratio) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(palette().color(QPalette::Window));
        QPainter p(&cache_);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(QPoint(0, 0), size()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
}

void StormTag::applyLook(bool transparent, long window_back_color) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(FontSize > 0 ? FontSize : 10);
    f.setBold(Bold);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, platform::colorFromPacked(ForeColor));
    p.setColor(QPalette::Window, platform::colorFromPacked(transparent ? window_back_color : BackColor));
    setPalette(p);
    cache_ = QPixmap();
    update();
}

void StormTag::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_press(this, event->button(), Twips(event->position())); });
}

void StormTag::mouseMoveEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_move(this, event->globalPosition()); });
}

void StormTag::mouseReleaseEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_release(this, event->globalPosition()); });
}

void StormTag::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    platform::guarded([&] { form_->Tag_double_click(this); });
}

void StormTag::keyPressEvent(QKeyEvent* event) {
    QApplication::sendEvent(form_, event);
}

// ---- The window ---------------------------------------------------------------

f_storm::f_storm() {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    lab0_ = new QLabel(this);
    lab0_->setFont(QFont(QStringLiteral("Arial"), 10));
    lab0_->setText(QStringLiteral(" Label "));
    lab0_->adjustSize();
    lab0_->hide();
    sfondo = new QFrame(this);
    sfondo->setAutoFillBackground(true);
    sfondo->hide();
    sfondo->installEventFilter(this);
    drag_frame = new QFrame(this);
    drag_frame->setFrameShape(QFrame::Box);
    drag_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag_frame->hide();
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1);
    Timer_focus = new platform::FormTimer(this);
    Timer_focus->setIntervalMs(storm::kFocusIntervalMs);
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    platform::connectGuarded(Timer_focus, &QTimer::timeout, this, [this] { Timer_focus_Timer(); });
    const int tag_slots = storm_max() + 1;
    Storm_tag_active.assign(tag_slots, false);
    Storm_tag_focused.assign(tag_slots, false);
    Storm_tag_chosen.assign(tag_slots, false);
    Storm_tag_fixed.assign(tag_slots, false);
    Storm_tag_dx.assign(tag_slots, 0);
    Storm_tag_dy.assign(tag_slots, 0);
    Build_menus();
}

f_storm::~f_storm() = default;

void f_storm::Build_menus() {
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    auto add = [this](QMenu* menu, const QString& caption, bool checkable, void (f_storm::*fn)()) {
        QAction* a = menu->addAction(caption);
        a->setCheckable(checkable);
        platform::connectGuarded(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
        return a;
    };
    m_insert_item = add(m_popup, QStringLiteral("Insert item (INS)"), false, &f_storm::ins_item);
    m_popup->addSeparator();
    m_arrange_sorted = add(m_popup, QStringLiteral("Arrange_sorted (F7)"), false, &f_storm::m_arrange_sorted_Click);
    m_arrange_unsorted =
        add(m_popup, QStringLiteral("Arrange unsorted (F8)"), false, &f_storm::m_arrange_unsorted_Click);
    m_popup->addSeparator();
    m_auto_mode = add(m_popup, QStringLiteral("Auto mode"), true, &f_storm::m_auto_mode_Click);
    m_position_change = add(m_popup, QStringLiteral("Position change"), true, &f_storm::m_position_change_Click);
    m_color_change = add(m_popup, QStringLiteral("Color change"), true, &f_storm::m_color_change_Click);
    m_focus_mode = add(m_popup, QStringLiteral("Focus mode"), true, &f_storm::m_focus_mode_Click);
    m_sound = add(m_popup, QStringLiteral("Sound on/off"), true, &f_storm::m_sound_Click);
    m_use_pictures =
        add(m_popup, QStringLiteral("Use pictures if available on/off"), true, &f_storm::m_use_pictures_Click);
    m_change_picture_size = add(m_popup, QStringLiteral("Change of picture size (now .... pixels)"), false,
                                &f_storm::m_change_picture_size_Click);
    m_change_back_color =
        add(m_popup, QStringLiteral("Change background color"), false, &f_storm::m_change_back_color_Click);
    m_transparent_tags =
        add(m_popup, QStringLiteral("Transparent tags on/off"), true, &f_storm::m_transparent_tags_Click);
    m_find_item = add(m_popup, QStringLiteral("Find item (F3)"), false, &f_storm::Find_tag);
    m_show_content =
        add(m_popup, QStringLiteral("Show content if available on/off (*)"), true, &f_storm::m_show_content_Click);
    m_exit = add(m_popup, QStringLiteral("Exit"), false, &f_storm::m_exit_Click);

    m_popup_tag = new QMenu(QStringLiteral("popup_tag"), this);
    m_insert_map = add(m_popup_tag, QStringLiteral("Insert item (INS)"), false, &f_storm::ins_item);
    m_rename_tag = add(m_popup_tag, QStringLiteral("Rename tag"), false, &f_storm::m_rename_tag_Click);
    m_del_tag = add(m_popup_tag, QStringLiteral("Delete tag"), false, &f_storm::m_del_tag_Click);
    m_table_view_of_tag =
        add(m_popup_tag, QStringLiteral("Table view of tag"), false, &f_storm::m_table_view_of_tag_Click);
    m_map_view_of_tag = add(m_popup_tag, QStringLiteral("Map view of tag"), false, &f_storm::m_map_view_of_tag_Click);
    m_sticky_note_of_tag =
        add(m_popup_tag, QStringLiteral("Sticky note of tag"), false, &f_storm::m_sticky_note_of_tag_Click);
    m_show_image = m_popup_tag->addAction(QStringLiteral("Show image in normal size (double click)"));
    platform::connectGuarded(m_show_image, &QAction::triggered, this,
                             [this] { Show_picture_of_tag(Storm_current_index); });
}

QWidget* f_storm::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_storm*>(this);
}

double f_storm::Window_width() const {
    return platform::windowTwips(Frame()).width;
}

double f_storm::Window_height() const {
    return platform::windowTwips(Frame()).height;
}

void f_storm::Set_checks() {
    m_color_change->setChecked(Storm_color_change);
    m_focus_mode->setChecked(Storm_focus_mode);
    m_position_change->setChecked(Storm_position_change);
    m_auto_mode->setChecked(!Storm_paused);
}

// ---- Load, activate, close ----------------------------------------------------------

void f_storm::Load() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Storm_loading = false;
        if (unloaded_) return;
        Show_error(e);
        Unload();
    }
}

void f_storm::Form_Load() {
    Storm_loading = true;
    Storm_sql = GLB_sql;
    GLB_sql.clear();
    Storm_title = GLB_view_title;
    GLB_view_title.clear();
    Back_color = std::lround(GLB_random_map_back_color);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, platform::colorFromPacked(Back_color));
        setPalette(p);
        setAutoFillBackground(true);
    }
    Storm_collection_idx = GLB_collection_idx != 0 ? GLB_collection_idx : kAllCollectionsSlot;
    if (Storm_collection_idx < 1 || Storm_collection_idx > kCollectionSlots) Storm_collection_idx = kAllCollectionsSlot;
    Storm_collection = GLB_coll_name[Storm_collection_idx];
    GLB_collection_idx = 0;
    const QString folder = GLB_selected_folder;

    Storm_slot = GLB_random_map_new_slot;
    if (Storm_slot < 1 || Storm_slot > kMaxRandomMaps || GLB_random_map_forms[Storm_slot] != this) {
        // Only the registry's opener loads a storm window.
        GLB_selected_folder.clear();
        Storm_slot = 0;
        unloaded_ = true;
        Close_frame();
        return;
    }
    GLB_random_map_in_use[Storm_slot] = true;

    if (!frame_) {
        if (MDIForm1* main = Main_window()) {
            frame_ = main->client->addSubWindow(this);
            frame_->setAttribute(Qt::WA_DeleteOnClose);
            platform::connectGuarded(main->client, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !unloaded_) Form_Activate();
            });
        }
    }

    m_transparent_tags->setChecked(GLB_random_map_transparent != 0);
    try {
        Set_collection_icon(Storm_collection_idx, Frame());
    } catch (...) {
    }
    m_use_pictures->setChecked(Get_general_param(QStringLiteral("use_pictures")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
    Storm_picture_size_text = storm::Valid_picture_size_text(Get_general_param(QStringLiteral("random_map_picture_size")));
    Storm_picture_size = storm::Picture_size_of(Storm_picture_size_text);
    m_change_picture_size->setText(QStringLiteral("Change picture size (now %1 pixels)").arg(Storm_picture_size));
    Set_hourglass(true);
    Storm_position_change = true;
    Storm_color_change = true;
    Storm_focus_mode = true;
    Storm_paused = false;
    Set_checks();
    platform::setWindowTwips(Frame(), {0, 0, double(Usable_screen_width()), double(Usable_screen_height())});
    Storm_restore_position();
    {
        QFont f = lab0_->font();
        f.setPointSizeF(GLB_font_size > 0 ? GLB_font_size : 10);
        lab0_->setFont(f);
        lab0_->adjustSize();
    }
    if (folder.isEmpty()) {
        if (!Storm_load_tags()) {
            Set_hourglass(false);
            Storm_loading = false;
            Unload();
            return;
        }
    } else {
        Storm_load_pictures();
        GLB_selected_folder.clear();
        if (unloaded_) return;
    }
    Set_checks();
    Storm_focused_index = 0;
    Storm_drag_tag = 0;
    lab0_->hide();
    Timer1->setIntervalMs(storm::kMotionIntervalMs);
    Timer1->setEnabled(Timer1->enabled());
    Fit_form_in_main_window(Frame());
    Show();
    Storm_loading = false;
    if (Storm_picture_mode) m_arrange_unsorted_Click();
    if (unloaded_) return;
    if (Storm_focus_mode) Storm_focus_tag(1);
    Set_hourglass(false);
    Write_trace(QStringLiteral("f_storm form_load ") + windowTitle() + QStringLiteral(" tags=") +
                QString::number(Storm_tag_count));
    Form_Activate();
}

void f_storm::Show() {
    if (unloaded_) return;
    platform::showAndActivate(this, frame_);
    setFocus(Qt::OtherFocusReason);
}

bool f_storm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !frame_) platform::guarded([&] { Form_Activate(); });
    return QWidget::event(e);
}

void f_storm::Form_Activate() {
    if (Storm_slot == 0 || unloaded_) return;
    View_activated(ViewKind::RandomMap, Storm_slot);
    if (Storm_closing) {
        platform::runLater([this] { Unload(); }, this);
        return;
    }
    if (Storm_color_change || Storm_position_change) Timer1->setEnabled(true);
    if (Storm_focus_mode) Timer_focus->setEnabled(true);
}

void f_storm::Form_QueryUnload() {
    Storm_closing = true;
    Storm_paused = true;
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
}

void f_storm::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Storm_closing = true;
    Stop_sound();
    if (GLB_storm_sound) {
        GLB_storm_sound = false;
        m_sound->setChecked(false);
        Storm_sound_on = false;
    }
    Timer_focus->setEnabled(false);
    Timer1->setEnabled(false);
    Write_trace(QStringLiteral("f_storm form_unload ") + windowTitle() + QStringLiteral(" tags=") +
                QString::number(Storm_tag_count));
    try {
        Storm_save_position();
    } catch (const std::exception&) {
        // A closed session stores nothing.
    }
    if (Storm_slot >= 1 && Storm_slot <= kMaxRandomMaps && GLB_random_map_forms[Storm_slot] == this)
        GLB_random_map_in_use[Storm_slot] = false;
    if (GLB_mdi_loaded) {
        if (MDIForm1* main = Main_window()) main->update();
        Autosize_main_window_if_enabled();
    }
}

void f_storm::Unload() {
    Form_QueryUnload();
    Form_Unload();
    Close_frame();
}

void f_storm::Close_frame() {
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
    if (frame_) {
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void f_storm::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        if (!unloaded_) {
            Form_QueryUnload();
            Form_Unload();
        }
    });
    event->accept();
    if (!frame_) deleteLater();
}

void f_storm::m_exit_Click() {
    platform::runLater([this] { Unload_view(this); }, this);
}

// ---- Placement and saved position -------------------------------------------------

void f_storm::Set_lab_position(int k) {
    StormTag* l = lab(k);
    if (!l) return;
    l->setLeft(storm::First_left(Window_width(), l->Width(), Rnd()));
    l->setTop(storm::First_top(Window_height(), l->Height(), Rnd()));
}

void f_storm::Storm_restore_position() {
    const QString base = storm::Position_key_base(Storm_collection, Storm_title);
    platform::TwipsRect r = platform::windowTwips(Frame());
    QString v = Get_general_param(base + QStringLiteral("_left"));
    r.left = v.isEmpty() ? 0 : storm::Leading_number(v);
    v = Get_general_param(base + QStringLiteral("_top"));
    r.top = v.isEmpty() ? 0 : storm::Leading_number(v);
    v = Get_general_param(base + QStringLiteral("_width"));
    r.width = v.isEmpty() ? Usable_screen_width() : storm::Leading_number(v);
    v = Get_general_param(base + QStringLiteral("_height"));
    r.height = v.isEmpty() ? Usable_screen_height() : storm::Leading_number(v);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    const int view_width = Usable_view_width();
    const int view_height = Usable_view_height();
    if (view_width > 0 && r.width > view_width) r.width = view_width;
    if (view_height > 0 && r.height > view_height) r.height = view_height;
    platform::setWindowTwips(Frame(), r);
}

void f_storm::Storm_save_position() {
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const QString base = storm::Position_key_base(Storm_collection, Storm_title);
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(base + QStringLiteral("_left"), QString::number(r.left));
    Set_general_param(base + QStringLiteral("_top"), QString::number(r.top));
    Set_general_param(base + QStringLiteral("_width"), QString::number(r.width));
    Set_general_param(base + QStringLiteral("_height"), QString::number(r.height));
}

// ---- Tag loading -------------------------------------------------------------------

StormTag* f_storm::Create_tag(int k) {
    if (!lab_[k]) {
        lab_[k] = new StormTag(this, k, false, this);
        picx_[k] = new StormTag(this, k, true, this);
    }
    Storm_tag_dx[k] = 0;
    Storm_tag_dy[k] = 0;
    lab_[k]->FontSize = GLB_font_size > 0 ? GLB_font_size : 10;
    picx_[k]->Tag.clear();
    picx_[k]->hide();
    return lab_[k];
}

void f_storm::Set_tag_colors(StormTag* label) {
    if (GLB_random_map_transparent) {
        label->ForeColor = Random_light_color();
        label->BackColor = Back_color;
        label->Bold = true;
    } else {
        label->Bold = false;
        label->ForeColor = 0;
        label->BackColor = Random_light_color();
    }
    label->applyLook(GLB_random_map_transparent != 0, Back_color);
}

namespace {
// A picture tag takes the place and size of its label tag, which hides.
void showPictureInPlaceOfLabel(StormTag* box, StormTag* label, const QImage& image, double width_twips,
                               double height_twips) {
    const QSize px(std::max(1, platform::twipsToPixels(width_twips)), std::max(1, platform::twipsToPixels(height_twips)));
    box->setPixmap(QPixmap::fromImage(image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    box->resize(px);
    box->setLeft(label->Left());
    box->setTop(label->Top());
    box->show();
    label->hide();
    label->resize(px);
}
}  // namespace

bool f_storm::Add_label_tag(int n, qint64 item_nr, const QString& title, const QString& content) {
    Storm_tag_active[n] = true;
    StormTag* l = Create_tag(n);
    l->setCaption(QStringLiteral(" ") + title + QStringLiteral(" "));
    l->setToolTip(storm::Tool_tip_of_content(content));
    l->Tag = QString::number(item_nr);
    Set_tag_colors(l);
    l->adjustSize();
    l->show();
    Set_lab_position(n);
    if (!m_use_pictures->isChecked()) return true;
    const QString path = storm::Picture_link_of_content(content);
    if (path.isEmpty()) return true;
    QImage image;
    QSize natural;
    const double t = Storm_picture_size * platform::twipsPerPixel();
    try {
        const int side = Storm_picture_size;
        image = platform::decodePicture(path, QSize(side, side), &natural);
    } catch (const std::exception&) {
        return true;  // an unreadable picture leaves a label tag
    }
    if (image.isNull() || !natural.isValid()) return true;
    double w = 0, h = 0;
    storm::Item_picture_size(platform::pixelsToTwips(natural.width()), platform::pixelsToTwips(natural.height()), t, w, h);
    StormTag* p = picx_[n];
    showPictureInPlaceOfLabel(p, l, image, w, h);
    p->Tag = l->Tag;
    p->setToolTip(title);
    return true;
}

bool f_storm::Storm_load_tags() {
    int n = 0;
    try {
        if (!Storm_sql.isEmpty() || !Storm_title.isEmpty()) {
            setWindowTitle(storm::Tags_caption(Storm_title, Storm_collection_idx, Storm_sql, Storm_collection));
            const bool categories = storm::Is_category_query(Storm_sql);
            const auto rows = Read_storm_rows(Storm_sql, categories, storm::kMaxTags + 1);
            for (const StormSourceRow& r : rows) {
                if (n + 1 > storm::kMaxTags) {
                    platform::msgBox(QStringLiteral("Max number of tags (100) exceeded. Some tags will not be shown."));
                    break;
                }
                ++n;
                Add_label_tag(n, r.item_nr, r.title, r.content);
            }
        } else {
            setWindowTitle(QStringLiteral("TOP MAP"));
            for (int k = 1; k <= 44; ++k) {
                ++n;
                Add_label_tag(n, 0, GLB_coll_name[k], {});
            }
        }
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Show_error(e);
        return false;
    }
    Storm_tag_count = n;
    Storm_last_item_nr = n > 0 ? Item_nr_of_tag(lab_[n]) : 0;
    return true;
}

void f_storm::Add_picture_tag(int i, const QString& p) {
    Storm_tag_active[i] = true;
    StormTag* l = Create_tag(i);
    l->setCaption(QStringLiteral(" ") + p + QStringLiteral(" "));
    l->setToolTip(File_name_of_path(p));
    l->Tag = p;
    Set_tag_colors(l);
    l->adjustSize();
    l->show();
    Set_lab_position(i);
    const double t = Storm_picture_size * platform::twipsPerPixel();
    QImage image;
    QSize natural;
    try {
        image = platform::decodePicture(p, QSize(Storm_picture_size, Storm_picture_size), &natural);
    } catch (const std::exception&) {
        return;  // an unreadable picture stays a label tag with its path
    }
    if (image.isNull() || !natural.isValid()) return;
    double w = 0, h = 0;
    storm::Folder_picture_size(platform::pixelsToTwips(natural.width()), platform::pixelsToTwips(natural.height()), t, w, h);
    StormTag* box = picx_[i];
    showPictureInPlaceOfLabel(box, l, image, w, h);
    box->Tag = p;
    box->setToolTip(File_name_of_path(p));
}

void f_storm::Storm_load_pictures() {
    Show();
    Storm_picture_mode = true;
    QStringList candidates;
    if (GLB_selected_folder.compare(storm::kViewerListMarker, Qt::CaseInsensitive) == 0) {
        GLB_selected_folder.clear();
        setWindowTitle(QStringLiteral("Random map of pictures from image viewer list"));
        // The image viewer's main panel hands over no result list yet: no candidates.
    } else {
        setWindowTitle(QStringLiteral("Random map of pictures in ") + GLB_selected_folder);
        candidates = storm::Picture_candidates(GLB_selected_folder);
    }
    const int total = candidates.size();
    Storm_tag_count = total;
    if (total > storm::kMaxPictures)
        platform::msgBox(QStringLiteral("Max number of tags (24) exceeded. %1 tags will not be shown.")
                             .arg(total - storm::kMaxPictures));
    std::vector<bool> taken(total + 1, false);
    int picked = 0;
    const QPointer<f_storm> self(this);
    for (int i = 1; i <= total; ++i) {
        int r = Draw(total);
        while (taken[r]) r = r % total + 1;
        taken[r] = true;
        ++picked;
        const QString& p = candidates[r - 1];
        if (p.isEmpty()) {
            platform::msgBox(QStringLiteral("Error 20011229 1610"));
            --picked;
            break;
        }
        Add_picture_tag(i, p);
        Storm_tag_count = std::max(Storm_tag_count, i);
        platform::doEvents();
        if (!self || unloaded_) return;
        if (picked == storm::kMaxPictures) break;
    }
    Storm_tag_count = picked;
    Timer1->setEnabled(true);
}

// ---- Motion and colour ------------------------------------------------------------------

void f_storm::Timer1_Timer() {
    const int n = Storm_tag_count;
    if (Storm_popup_open || n == 0 || Storm_drag_tag != 0 || !GLB_allow_automatic_changes || GLB_input_box_open)
        return;
    if (Now() - Storm_last_input_time > 3.0 && Storm_focused_index > 0 && !Storm_focus_mode) Storm_unfocus_tag();
    if (Storm_loading || (!Storm_position_change && !Storm_color_change) || Storm_closing || Frame()->isMinimized() ||
        Storm_paused || !GLB_random_map_in_use[Storm_slot])
        return;
    Storm_move_tags();
    if (Storm_slot == 0 || !GLB_random_map_in_use[Storm_slot]) return;
    const int k = Draw(n);
    if (k != Storm_focused_index && Storm_color_change) Recolour(k);
    Storm_last_item_nr = Item_nr_of_tag(lab(k));
}

void f_storm::Recolour(int k) {
    StormTag* l = lab(k);
    if (!l) return;
    if (GLB_random_map_transparent) {
        l->ForeColor = Random_light_color();
        l->Bold = true;
    } else {
        l->Bold = false;
        l->BackColor = Random_light_color();
    }
    l->applyLook(GLB_random_map_transparent != 0, Back_color);
    if (l->isVisible()) l->adjustSize();
    // The recoloured tag comes to the front unless an edge lies inside the
    // focused tag's span on either axis.
    double fl = platform::pixelsToTwips(lab0_->x()), ft = platform::pixelsToTwips(lab0_->y()), fw = platform::pixelsToTwips(lab0_->width()), fh = platform::pixelsToTwips(lab0_->height());
    if (StormTag* f = lab(Storm_focused_index)) {
        fl = f->Left();
        ft = f->Top();
        fw = f->Width();
        fh = f->Height();
    }
    auto inside = [](double v, double a, double b) { return a < v && v < b; };
    const bool keep = inside(l->Left(), fl, fl + fw) || inside(l->Left() + l->Width(), fl, fl + fw) ||
                      inside(l->Top(), ft, ft + fh) || inside(l->Top() + l->Height(), ft, ft + fh);
    if (!keep) l->raise();
}

void f_storm::Follow(int t) {
    if (!Is_picture_tag(t)) return;
    StormTag* l = lab(t);
    StormTag* p = picx(t);
    p->setLeft(l->Left());
    p->setTop(l->Top());
    if (t == Storm_focused_index) {
        sfondo->move(platform::twipsToPixels(l->Left() - 120), platform::twipsToPixels(l->Top() - 120));
        sfondo->raise();
        p->raise();
    }
}

void f_storm::Storm_move_tags() {
    const int n = Storm_tag_count;
    if (Storm_paused || Frame()->isMinimized() || Storm_drag_tag != 0 || n == 0 || !Storm_position_change) return;
    const int s = storm::kMotionStep;
    const double W = Window_width();
    const double H = Window_height();
    // Every pass moves every tag once, in random order, within one tick.
    for (int rep = 0; rep < n; ++rep) {
        if (!GLB_random_map_in_use[Storm_slot] || Storm_drag_tag != 0 || Storm_paused) return;
        const int t = storm::Next_unmarked(Storm_tag_chosen, n, Draw(n));
        if (!Storm_tag_active[t] || t == Storm_drag_tag || !Storm_position_change) continue;
        if (t > Storm_tag_count) return;
        if (Storm_tag_fixed[t]) continue;
        StormTag* l = lab(t);
        if (!l) continue;
        storm::Box b{l->Left(), l->Top(), l->Width(), l->Height()};
        const int dx = storm::Step_of_draw(Draw(30), Storm_tag_dx[t], s);
        storm::Move_horizontally(b, dx, Storm_tag_dx[t], W);
        const int dy = storm::Step_of_draw(Draw(30), Storm_tag_dy[t], s);
        storm::Move_vertically(b, dy, Storm_tag_dy[t], H);
        if (b.left != l->Left() || b.top != l->Top()) {
            l->setLeft(b.left);
            l->setTop(b.top);
            Follow(t);
        }
    }
    if (StormTag* f = lab(Storm_focused_index)) f->raise();
}

// ---- Focus -----------------------------------------------------------------------------

void f_storm::Timer_focus_Timer() {
    if (!Storm_popup_open && GLB_allow_automatic_changes && !GLB_input_box_open) Storm_focus_tag(0);
}

void f_storm::Focus_label_font(StormTag* l) {
    l->FontSize = Scale_font_to_width(l->Caption().size(), Frame(), 24);
    l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
    l->adjustSize();
    l->raise();
}

void f_storm::Storm_focus_tag(int index) {
    const int n = Storm_tag_count;
    if (Storm_popup_open || n == 0 || Storm_loading || Storm_closing || Frame()->isMinimized()) return;
    if (index == 0 && (!Storm_focus_mode || Storm_paused || Storm_drag_tag != 0)) return;
    if (index != 0) {
        Timer_focus->setEnabled(false);
        Timer_focus->setEnabled(true);
    }
    GLB_idle_seconds = 0;
    if (Storm_focused_index > 0) Storm_unfocus_tag();
    int j = index;
    if (index == 0) {
        j = Storm_focused_index;
        while (j == Storm_focused_index && n > 1) j = Draw(n);
    }
    if (j <= 0 || j > n) j = 1;
    Storm_focused_index = storm::Next_unmarked(Storm_tag_focused, n, j);
    const int f = Storm_focused_index;
    Storm_item_nr = Item_nr_of_tag(lab(f));
    if (Is_picture_tag(f)) {
        StormTag* p = picx(f);
        sfondo->setGeometry(platform::twipsToPixels(p->Left() - 120), platform::twipsToPixels(p->Top() - 120),
                            p->width() + 16, p->height() + 16);
        QPalette pal = sfondo->palette();
        pal.setColor(QPalette::Window, platform::colorFromPacked(Random_light_color()));
        sfondo->setPalette(pal);
        sfondo->show();
        sfondo->raise();
        p->raise();
        return;
    }
    StormTag* l = lab(f);
    Storm_focus_old_left = 0;
    Storm_focus_old_top = 0;
    Focus_label_font(l);
    const double W = Window_width(), H = Window_height();
    if (l->Left() + l->Width() > W - 120 && l->Left() > 100) {
        Storm_focus_old_left = l->Left();
        const double left = W - 120 - l->Width();
        l->setLeft(left > 0 ? left : 0);
    }
    if (l->Top() + l->Height() > H - 620) {
        Storm_focus_old_top = l->Top();
        l->setTop(H - 620 - l->Height());
    }
    if (l->toolTip().contains(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        // Only a first line "LINK=" naming an existing wave file plays; nothing else is run.
        const QString line = First_line(l->toolTip());
        if (line.startsWith(QLatin1String("LINK="), Qt::CaseInsensitive)) {
            const QString path = line.mid(5).trimmed();
            if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) && Path_exist(path)) Run_item(line, false);
        }
    }
}

void f_storm::Storm_unfocus_tag() {
    if (Storm_focused_index == 0) return;
    sfondo->hide();
    const int f = Storm_focused_index;
    if (Is_picture_tag(f)) {
        Storm_focused_index = 0;
        return;
    }
    if (StormTag* l = lab(f)) {
        l->FontSize = GLB_font_size > 0 ? GLB_font_size : 10;
        l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
        if (l->isVisible() || !Is_picture_tag(f)) l->adjustSize();
        if (Storm_focus_old_left != 0) l->setLeft(Storm_focus_old_left);
        if (Storm_focus_old_top != 0) l->setTop(Storm_focus_old_top);
    }
    Storm_focused_index = 0;
}

void f_storm::RANDOM_TAG(int& result) {
    const int n = Storm_tag_count;
    if (n < 1) {
        result = 0;
        return;
    }
    result = storm::Next_unmarked(Storm_tag_chosen, n, Draw(n));
}

// ---- Grid ------------------------------------------------------------------------------

void f_storm::m_arrange_sorted_Click() {
    Arrange_after_hint(0);
}

void f_storm::m_arrange_unsorted_Click() {
    Arrange_after_hint(-1);
}

// The first arrangement of a while asks the user to place a label where the
// array is to start; a repeat within two minutes arranges at once.
void f_storm::Arrange_after_hint(int order) {
    const double now = Now();
    const bool repeat = Storm_arrange_time && now - *Storm_arrange_time < 120;
    if (!(repeat || Storm_picture_mode || GLB_arrange_hint_shown)) {
        platform::msgBox(QStringLiteral(
            "move any label to the leftmost and topmost position wished for the array, then try again"));
        GLB_arrange_hint_shown = true;
        Storm_arrange_time = Now();
        return;
    }
    Storm_arrange_time = now;
    Storm_arrange_tags(order);
}

void f_storm::Storm_arrange_tags(int random) {
    if (Storm_loading) return;
    sfondo->hide();
    const int n = Storm_tag_count;
    if (n <= 1) return;
    Storm_position_change = false;
    m_position_change->setChecked(false);
    if (StormTag* f = lab(Storm_focused_index); f && !Is_picture_tag(Storm_focused_index)) {
        f->FontSize = GLB_font_size > 0 ? GLB_font_size : 10;
        f->applyLook(GLB_random_map_transparent != 0 && f->Bold, Back_color);
        f->adjustSize();
    }
    Storm_focused_index = 0;
    Set_hourglass(true);
    int a = 1;
    double S = 0;
    const double W = Window_width(), H = Window_height();
    if (Storm_picture_mode) {
        Storm_focus_mode = false;
        m_focus_mode->setChecked(false);
        Timer_focus->setEnabled(false);
        a = 1;
        lab(1)->setLeft(100);
        lab(1)->setTop(100);
        S = std::round(W);
    } else {
        for (int k = 1; k <= n; ++k) {
            if (lab(k)->Left() < lab(a)->Left()) a = k;
            S = std::round(S + lab(k)->Width());
        }
        if (Storm_drag_index != 0 && Storm_drag_index <= n) {
            a = Storm_drag_index;
            lab(a)->setLeft(Storm_drag_left);
            lab(a)->setTop(Storm_drag_top);
        }
    }
    const double w = std::floor(S / n);
    const double h = platform::pixelsToTwips(lab0_->height());
    int C = Storm_picture_mode ? storm::Picture_columns(W, Storm_picture_size)
                               : storm::Label_columns(n, w, W, H, h);
    const int rows = n / C + 1;
    const double x0 = lab(a)->Left(), y0 = lab(a)->Top();
    // The caption order: equal captions keep the order of their tags.
    std::vector<int> order;
    if (random == 0) {
        for (int k = 1; k <= n; ++k) order.push_back(k);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return collator.compare(lab(x)->Caption(), lab(y)->Caption()) < 0; });
    } else {
        for (int k = 1; k <= n; ++k) Storm_tag_chosen[k] = false;
    }
    Storm_busy = true;
    int k = 0;
    const QPointer<f_storm> self(this);
    const int slot = Storm_slot;
    const double picture_step = platform::twipsPerPixel() * Storm_picture_size + 100;
    for (int r = 1; r <= rows + 1 && Storm_busy; ++r) {
        StormTag* previous = nullptr;
        for (int c = 1; c <= C; ++c) {
            ++k;
            if (k > Storm_tag_count) break;
            int t = 0;
            if (random != 0) RANDOM_TAG(t);
            else t = order[k - 1];
            StormTag* l = lab(t);
            StormTag* p = picx(t);
            if (!Is_picture_tag(t) || l->isVisible()) {
                l->FontSize = GLB_font_size > 0 ? GLB_font_size : 10;
                l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
                l->adjustSize();
            }
            if (c == 1 || !previous) {
                l->setLeft(x0);
                p->setLeft(x0);
            } else {
                l->setLeft(previous->Left() + previous->Width());
                p->setLeft(picx(previous->Index)->Left() + picx(previous->Index)->Width() + 100);
            }
            l->setTop(y0 + (r - 1) * h);
            p->setTop(y0 + (r - 1) * picture_step);
            previous = l;
            platform::doEvents();
            if (!self || !GLB_random_map_in_use[slot]) {
                Set_hourglass(false);
                return;
            }
            if (!Storm_busy) break;
        }
        if (k > Storm_tag_count) break;
    }
    Storm_busy = false;
    Storm_drag_tag = 0;
    Set_hourglass(false);
}

// ---- Keys --------------------------------------------------------------------------------

void f_storm::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        if (Storm_busy) {
            // A key stops a running arrangement and is itself ignored.
            Storm_busy = false;
            return;
        }
        int key_code = Vb_key_code(event->key(), event->modifiers());
        int shift = Vb_shift_state(event->modifiers());
        if (event->key() == Qt::Key_Enter) key_code = kVkReturn;
        if (key_code != 0) Form_KeyDown(key_code, shift);
        if (key_code == 0) return;
        int ascii = 0;
        if (event->key() == Qt::Key_Escape) ascii = 27;
        else if (!event->text().isEmpty()) ascii = event->text().at(0).unicode();
        if (ascii != 0) Form_KeyPress(ascii);
    });
}

void f_storm::Form_KeyDown(int& key_code, int& shift) {
    const bool plain = shift == 0;
    Storm_last_input_time = Now();
    if (key_code == kVkApps && plain) {
        key_code = 0;
        Popup_window_menu(false);
        return;
    }
    if (key_code == 106 && plain) {
        key_code = 0;
        m_show_content_Click();
        return;
    }
    if (key_code == kVkReturn && plain) {
        Storm_last_input_time = Now() - 1000;
        Timer1_Timer();
    }
    if (key_code == 118 && plain) {
        key_code = 0;
        m_arrange_sorted_Click();
        return;
    }
    if (key_code == 119 && plain) {
        key_code = 0;
        m_arrange_unsorted_Click();
        return;
    }
    if (key_code == 120) {
        key_code = 0;
        m_sound->setChecked(!m_sound->isChecked());
        m_sound_Click();
        return;
    }
    if (key_code == 45 && plain) {
        ins_item();
        key_code = 0;
        return;
    }
    if (key_code == kVkF3 && plain) {
        Find_tag();
        key_code = 0;
        return;
    }
    Handle_global_hot_key(shift, key_code);
}

void f_storm::Form_KeyPress(int& key_ascii) {
    if (Storm_busy) {
        Storm_busy = false;
        key_ascii = 0;
        return;
    }
    if (key_ascii == '*') {
        key_ascii = 0;
        m_show_content_Click();
        return;
    }
    if (key_ascii != 27) return;
    if (GLB_sound_playing) Stop_sound();
    if (GLB_storm_sound) {
        Stop_sound();
        GLB_storm_sound = false;
        m_sound->setChecked(false);
        Storm_sound_on = false;
    } else if (Storm_paused) {
        platform::runLater([this] { Unload_view(this); }, this);
    } else {
        Storm_paused = true;
        m_auto_mode->setChecked(false);
        Storm_focus_mode = !Storm_focus_mode;
        m_focus_mode_Click();
    }
}

// ---- Mouse, drag and drop ------------------------------------------------------------------

void f_storm::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] {
        if (event->button() == Qt::RightButton) {
            Popup_window_menu(true);
        } else {
            Storm_last_input_time = Now();
        }
    });
}

bool f_storm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sfondo && event->type() == QEvent::MouseButtonPress) {
        sfondo->hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void f_storm::mouseMoveEvent(QMouseEvent*) {
    GLB_idle_seconds = 0;
}

void f_storm::Popup_window_menu(bool set_open_flag) {
    if (set_open_flag) Storm_popup_open = true;
    const QPointer<f_storm> self(this);
    m_popup->exec(QCursor::pos());
    if (self && set_open_flag) Storm_popup_open = false;
}

void f_storm::Popup_tag_menu(int k, bool picture) {
    Storm_popup_item_nr = Item_nr_of_tag(lab(k));
    const bool was_paused = Storm_paused;
    if (!picture) Storm_paused = true;
    Storm_popup_open = true;
    m_show_image->setEnabled(picture);
    m_table_view_of_tag->setText(picture ? QStringLiteral("Table view of tag")
                                         : QStringLiteral("Table view of tag (double click)"));
    const QPointer<f_storm> self(this);
    m_popup_tag->exec(QCursor::pos());
    if (!self) return;
    Storm_popup_open = false;
    if (!picture) Storm_paused = was_paused;
}

void f_storm::Tag_press(StormTag* tag, Qt::MouseButton button, QPointF pos) {
    if (Storm_loading || unloaded_) return;
    const int k = tag->Index;
    Storm_current_index = k;
    if (!tag->Picture) Storm_item_nr = Item_nr_of_tag(lab(k));
    if (button == Qt::RightButton) {
        Popup_tag_menu(k, tag->Picture);
        return;
    }
    Storm_last_input_time = Now();
    if (!tag->Picture) {
        tag->ForeColor = 0;
        tag->applyLook(GLB_random_map_transparent != 0 && tag->Bold, Back_color);
        Storm_tag_fixed[k] = !Storm_tag_fixed[k];
        Storm_unfocus_tag();
    }
    drag_frame->setGeometry(tag->geometry());
    dragging_ = true;
    Storm_picture_down = tag->Picture;
    Storm_drag_tag = k;
    Storm_down_x = pos.x();
    Storm_down_y = pos.y();
}

void f_storm::Tag_move(StormTag*, QPointF global_pos) {
    if (!dragging_ || Storm_drag_tag == 0) return;
    const QPoint p = mapFromGlobal(global_pos.toPoint());
    drag_frame->move(p.x() - platform::twipsToPixels(Storm_down_x), p.y() - platform::twipsToPixels(Storm_down_y));
    drag_frame->show();
    drag_frame->raise();
    Storm_last_input_time = Now();
}

void f_storm::Tag_release(StormTag*, QPointF global_pos) {
    if (!dragging_) return;
    dragging_ = false;
    drag_frame->hide();
    if (Storm_drag_tag == 0) return;
    const QPointF local = mapFromGlobal(global_pos);
    if (!rect().contains(local.toPoint())) {
        // Dropped outside the window: the drag ends where it started.
        Storm_drag_tag = 0;
        return;
    }
    QWidget* under = childAt(local.toPoint());
    auto* target = qobject_cast<StormTag*>(under);
    if (target && target->isVisible()) {
        const QPointF in = Twips(target->mapFrom(this, local));
        if (target->Picture) Storm_drop_on_picture(target->Index, in.x(), in.y());
        else Drop_on_label(target->Index, in.x(), in.y());
    } else {
        const QPointF in = Twips(local);
        Drop_on_background(in.x(), in.y());
    }
}

void f_storm::Place_dragged_tag(double px, double py) {
    const int n = Storm_drag_tag;
    StormTag* l = lab(n);
    StormTag* p = picx(n);
    if (!l) return;
    if (Storm_picture_down) {
        p->hide();
        p->setLeft(px - Storm_down_x);
        p->setTop(py - Storm_down_y);
        l->setLeft(p->Left());
        l->setTop(p->Top());
        Storm_drag_index = n;
        Storm_drag_left = std::round(l->Left());
        Storm_drag_top = std::round(l->Top());
        Storm_drag_tag = 0;
        p->show();
    } else {
        l->hide();
        l->setLeft(px - Storm_down_x);
        l->setTop(py - Storm_down_y);
        Storm_drag_index = n;
        Storm_drag_left = std::round(l->Left());
        Storm_drag_top = std::round(l->Top());
        Storm_drag_tag = 0;
        l->show();
        l->FontSize = GLB_font_size > 0 ? GLB_font_size : 10;
        l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
        l->adjustSize();
        l->raise();
    }
}

void f_storm::Drop_on_background(double x, double y) {
    if (Storm_loading) return;
    if (GLB_random_drag) {
        Drop_dragged_random_item(x, y);
        return;
    }
    if (Storm_drag_tag == 0) return;
    Storm_tag_fixed[Storm_drag_tag] = true;
    Storm_unfocus_tag();
    Place_dragged_tag(x, y);
}

void f_storm::Drop_dragged_random_item(double x, double y) {
    const int slot = GLB_random_drag_slot;
    if (slot >= 1 && slot <= kMaxRandomItems && GLB_random_item_in_use[slot] && GLB_random_item_forms[slot]) {
        if (QWidget* w = GLB_random_item_forms[slot]->window()) {
            const QPoint origin = w->parentWidget() ? w->parentWidget()->mapFrom(this, QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
            platform::TwipsRect r = platform::windowTwips(w);
            r.left = platform::pixelsToTwips(origin.x()) + x - GLB_random_drag_dx;
            r.top = platform::pixelsToTwips(origin.y()) + y - GLB_random_drag_dy - 400;
            platform::setWindowTwips(w, r);
        }
    }
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
}

void f_storm::Drop_on_label(int k, double x, double y) {
    if (Storm_loading || Storm_drag_tag == 0) return;
    const StormTag* base = Storm_picture_down ? picx(k) : lab(k);
    // A label lies under its picture: a drop there reaches the picture's label.
    if (Is_picture_tag(k) && !Storm_picture_down) base = lab(k);
    const double px = base->Left() + x, py = base->Top() + y;
    const bool picture = Storm_picture_down;
    const int n = Storm_drag_tag;
    Storm_unfocus_tag();
    Place_dragged_tag(px, py);
    if (picture)
        if (StormTag* p = picx(n)) p->raise();
}

void f_storm::Storm_drop_on_picture(int k, double x, double y) {
    if (Storm_loading || Storm_drag_tag == 0) return;
    if (!(Now() - Storm_last_input_time > 0.1)) {
        // A plain click on a picture: the tag stays and the drag ends.
        Storm_drag_tag = 0;
        return;
    }
    const StormTag* base = Storm_picture_down ? picx(k) : lab(k);
    const double px = base->Left() + x, py = base->Top() + y;
    const int n = Storm_drag_tag;
    Storm_unfocus_tag();
    Storm_tag_fixed[n] = true;
    Place_dragged_tag(px, py);
    Storm_last_item_nr = Item_nr_of_tag(lab(n));
}

void f_storm::Tag_double_click(StormTag* tag) {
    const int k = tag->Index;
    if (tag->Picture) {
        Show_picture_of_tag(k);
        return;
    }
    Storm_last_input_time = Now();
    Storm_popup_item_nr = Item_nr_of_tag(lab(k));
    m_table_view_of_tag_Click();
}

void f_storm::Show_picture_of_tag(int k) {
    StormTag* p = picx(k);
    if (!p) return;
    const QString t = p->Tag;
    if (t.isEmpty()) return;
    bool ok = false;
    const qint64 nr = t.toLongLong(&ok);
    bool found = false;
    if (ok) {
        if (auto item = Read_storm_item(nr)) {
            GLB_pic_file = First_line(item->content).mid(5);
            found = true;
        }
    } else if (Path_exist(t)) {
        GLB_pic_file = t;
        found = true;
    }
    if (!found) return;
    Open_picture_in_viewer(GLB_pic_file, false);
    Storm_drag_tag = 0;
}

// ---- Commands ---------------------------------------------------------------------------------

void f_storm::m_auto_mode_Click() {
    Storm_paused = !Storm_paused;
    m_auto_mode->setChecked(!Storm_paused);
}

void f_storm::m_position_change_Click() {
    Storm_position_change = !Storm_position_change;
    m_position_change->setChecked(Storm_position_change);
    if (Storm_position_change) Timer1->setEnabled(true);
}

void f_storm::m_color_change_Click() {
    Storm_color_change = !Storm_color_change;
    m_color_change->setChecked(Storm_color_change);
    if (Storm_color_change) Timer1->setEnabled(true);
}

void f_storm::m_focus_mode_Click() {
    Storm_focus_mode = !Storm_focus_mode;
    m_focus_mode->setChecked(Storm_focus_mode);
    Timer_focus->setEnabled(Storm_focus_mode);
    Storm_unfocus_tag();
    if (Storm_focus_mode) Storm_focus_tag(1);
}

void f_storm::m_sound_Click() {
    Storm_sound_on = !Storm_sound_on;
    m_sound->setChecked(Storm_sound_on);
    if (Storm_sound_on) {
        const QString last = Get_general_param(QStringLiteral("last_sound_path"));
        const QString p = platform::dialogs().openFile(QStringLiteral("Select a sound file"), last,
                                                       QStringLiteral("Sound (*.wav)"));
        if (!p.isEmpty()) {
            Play_wave_file(p, false);
            GLB_sound_playing = false;
            GLB_storm_sound = true;
            Set_general_param(QStringLiteral("last_sound_path"), p);
        }
    } else {
        Stop_sound();
        GLB_storm_sound = false;
    }
}

void f_storm::m_use_pictures_Click() {
    // The action has toggled its own check already.
    Set_general_param(QStringLiteral("use_pictures"), m_use_pictures->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    platform::msgBox(QStringLiteral("To see the effect of this command you should close and re-open this random map window."));
}

void f_storm::m_change_picture_size_Click() {
    double value = 0;
    for (;;) {
        const QString answer = platform::inputBox(QStringLiteral("Picture size? (pixels)\r\nMin=60, Max=600"),
                                                  QStringLiteral("Changing picture size"),
                                                  QString::number(Storm_picture_size));
        if (answer.trimmed().isEmpty()) return;
        if (Number_from_text(answer, value)) break;
        platform::msgBox(QStringLiteral("Invalida value"));
    }
    Storm_picture_size = storm::Clamp_picture_size(value);
    Set_general_param(QStringLiteral("random_map_picture_size"), QString::number(Storm_picture_size));
    m_change_picture_size->setText(QStringLiteral("Change picture size (now %1 pixels)").arg(Storm_picture_size));
    platform::msgBox(
        QStringLiteral("To see the effect of this command you should exit the random map window and open it again"));
}

void f_storm::m_change_back_color_Click() {
    const auto chosen = platform::dialogs().chooseColor(platform::colorFromPacked(dialog_color_));
    if (!chosen) return;  // Cancel changes nothing
    dialog_color_ = platform::packedFromColor(*chosen);
    GLB_random_map_back_color = dialog_color_;
    Back_color = dialog_color_;
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(Back_color));
    setPalette(p);
    Set_general_param(QStringLiteral("random_map_back_color"), QString::number(dialog_color_));
    Storm_show_content();
}

void f_storm::m_transparent_tags_Click() {
    GLB_random_map_transparent = GLB_random_map_transparent ? 0 : -1;
    m_transparent_tags->setChecked(GLB_random_map_transparent != 0);
    Set_general_param(QStringLiteral("random_map_transparent"),
                      GLB_random_map_transparent ? QStringLiteral("-1") : QStringLiteral("0"));
    Storm_show_content();
}

void f_storm::m_show_content_Click() {
    Storm_content_on = !Storm_content_on;
    m_show_content->setChecked(Storm_content_on);
    Storm_show_content();
}

void f_storm::Storm_show_content() {
    for (int k = 1; k <= Storm_tag_count; ++k) {
        StormTag* l = lab(k);
        if (!l) continue;
        const qint64 nr = Item_nr_of_tag(l);
        if (nr == 0) continue;
        const auto item = Read_storm_item(nr);
        if (!item) continue;
        const QString c = storm::Content_caption(item->content);
        const QString t = QStringLiteral(" ") + item->title + QStringLiteral(" ");
        if (Storm_content_on) {
            l->setCaption(c);
            l->setToolTip(t);
        } else {
            l->setCaption(t);
            l->setToolTip(c);
        }
        Set_tag_colors(l);
        if (!Is_picture_tag(k)) l->adjustSize();
    }
}

void f_storm::Find_tag() {
    const QString s = platform::inputBox(QStringLiteral("text?")).trimmed();
    int j = Storm_find_last_index;
    for (int i = 0; i < Storm_tag_count; ++i) {
        ++j;
        if (j > Storm_tag_count) j = 1;
        const QString caption = lab(j)->Caption();
        if (caption.trimmed().compare(s, Qt::CaseInsensitive) == 0 || caption.contains(s, Qt::CaseInsensitive)) {
            Storm_tag_focused[j] = false;
            Storm_focus_tag(j);
            Storm_last_input_time = Now();
            Storm_current_index = j;
            Storm_find_last_index = j;
            return;
        }
    }
    platform::msgBox(QStringLiteral("text not found"));
}

void f_storm::Storm_fit_tag_label(const QString& s) {
    int k = 0;
    for (int i = 1; i <= Storm_tag_count; ++i)
        if (lab(i)->Caption().trimmed().compare(s.trimmed(), Qt::CaseInsensitive) == 0) {
            k = i;
            break;
        }
    if (k == 0) return;
    Storm_focused_index = k;
    Storm_focus_old_left = 0;
    Storm_focus_old_top = 0;
    StormTag* l = lab(k);
    Focus_label_font(l);
    const double W = Window_width(), H = Window_height();
    if (l->Left() + l->Width() > W - 120) {
        Storm_focus_old_left = l->Left();
        l->setLeft(W - 120 - l->Width());
    }
    if (l->Top() + l->Height() > H - 620) {
        Storm_focus_old_top = l->Top();
        l->setTop(H - 620 - l->Height());
    }
    Storm_last_input_time = Now();
}

void f_storm::m_rename_tag_Click() {
    Storm_unfocus_tag();
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) {
        platform::msgBox(QStringLiteral("Error"));
        return;
    }
    const QString old = item->title;
    QString renamed;
    Change_item_title(old, Storm_popup_item_nr, renamed);
    if (renamed.isEmpty()) return;
    Set_hourglass(true);
    if (!Storm_content_on) {
        for (int k = 1; k <= Storm_tag_count; ++k) {
            if (lab(k)->Caption().trimmed().compare(old.trimmed(), Qt::CaseInsensitive) == 0) {
                lab(k)->setCaption(QStringLiteral(" ") + renamed + QStringLiteral(" "));
                if (!Is_picture_tag(k)) lab(k)->adjustSize();
                break;
            }
        }
    }
    Storm_fit_tag_label(renamed);
    Refresh_all_views();
    update();
    Set_hourglass(false);
}

void f_storm::m_del_tag_Click() {
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    if (platform::msgBox(QStringLiteral("Do you want to delete item \"") + item->title + QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting item"), 2) !=
        platform::Answer::Yes)
        return;
    Set_hourglass(true);
    Delete_storm_item(item->item_nr);
    for (int k = 1; k <= Storm_tag_count; ++k) {
        bool ok = false;
        const qint64 nr = lab(k)->Tag.toLongLong(&ok);
        if (ok && nr == item->item_nr) lab(k)->hide();
    }
    Refresh_all_views();
    update();
    Set_hourglass(false);
}

void f_storm::m_table_view_of_tag_Click() {
    if (Storm_popup_item_nr == 0) return;
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    GLB_cat_filter = item->cat;
    GLB_title_filter.clear();
    GLB_target_item_nr = item->item_nr;
    Open_table_by_collection_name(item->collection);
}

void f_storm::m_map_view_of_tag_Click() {
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    Open_tag_map(item->collection + QStringLiteral(": ") + item->cat + QStringLiteral(".") + item->title);
}

void f_storm::m_sticky_note_of_tag_Click() {
    if (Storm_popup_item_nr == 0) return;
    if (!Read_storm_item(Storm_popup_item_nr)) return;
    Open_edit_form(Storm_popup_item_nr);
}

// ---- Insertion ---------------------------------------------------------------------------------

void f_storm::ins_item() {
    if (Storm_tag_count + 1 > storm::kMaxTags) {
        platform::msgBox(QStringLiteral("Max number of tags (100) exceeded."));
        return;
    }
    Storm_unfocus_tag();
    QString m;
    if (!Storm_title.isEmpty() && !Storm_collection.isEmpty() && Storm_collection_idx != kAllCollectionsSlot)
        m = Storm_collection + QStringLiteral(": ") + Storm_title;
    else
        m = Colcat_of_item(Storm_last_item_nr);
    if (m.isEmpty()) return;
    const QString t = Input_box(QStringLiteral("Title?"), QStringLiteral("Adding item to \"") + m + QStringLiteral("\""))
                          .trimmed();
    if (t.isEmpty()) return;
    const QString collection = Collection_of(m);
    const QString category = Category_of(m);
    const int slot = Collection_index(collection);
    if (slot == 11 || slot == 13) {
        bool ok = false;
        QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            platform::msgBox(QStringLiteral("Item title should be numeric"));
            return;
        }
    }
    if (Item_exists(m, t)) {
        platform::msgBox(QStringLiteral("Item already exists."));
        return;
    }
    const qint64 nr = Insert_storm_item(collection, category, t);
    if (nr == 0) {
        platform::msgBox(QStringLiteral("error 001227"));
        return;
    }
    const int k = Storm_tag_count + 1;
    Storm_tag_count = k;
    Storm_tag_active[k] = true;
    StormTag* l = Create_tag(k);
    l->setCaption(QStringLiteral(" ") + t + QStringLiteral(" "));
    l->setToolTip(QString());
    l->Tag = QString::number(nr);
    Set_tag_colors(l);
    l->adjustSize();
    l->show();
    Set_lab_position(k);
    Storm_fit_tag_label(t);
    Refresh_all_views();
    update();
}

// ---- Protocol -------------------------------------------------------------------------------------

void f_storm::Get_item_nr(qint64& item_nr) {
    item_nr = Storm_item_nr;
}

void f_storm::form_attributes(qint64& item_nr, QString& sql, int& collection_slot, QString& map_text) {
    item_nr = Storm_item_nr;
    sql = Storm_sql;
    collection_slot = Storm_collection_idx;
    map_text = Storm_title;
}
