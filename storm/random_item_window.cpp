#include "storm/random_item_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/pictures.h"
#include "startup/main_window.h"
#include "startup/preference_commands.h"
#include "store/collections.h"
#include "store/commands.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/item_running.h"
#include "store/map_names.h"
#include "store/preference_values.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/view_placement.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"

namespace {

constexpr double kClickSeconds = 0.3;
constexpr int kDefaultChangeMs = 3000;

double rnd() {
    return QRandomGenerator::global()->generateDouble();
}

double secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

int px(double twips) {
    return platform::twipsToPixels(twips);
}
double tw(int pixels) {
    return platform::pixelsToTwips(pixels);
}

void setLabelColours(QLabel* label, long back) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(back));
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

void setLabelFont(QLabel* label, double points, bool bold) {
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
}

}  // namespace

f_random_item::f_random_item() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("random view"));
    auto makeLabel = [this](const QString& name, double points, bool bold) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(points);
        f.setBold(bold);
        l->setFont(f);
        l->installEventFilter(this);
        return l;
    };
    lab_collection = makeLabel(QStringLiteral("lab_collection"), 9.75, false);
    lab_cat = makeLabel(QStringLiteral("lab_cat"), 9.75, false);
    lab_item = makeLabel(QStringLiteral("lab_item"), 14.25, true);
    picx = new QLabel(this);
    picx->setObjectName(QStringLiteral("picx"));
    picx->installEventFilter(this);
    picx->hide();
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1000);
    Timer1->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer_special = new platform::FormTimer(this);
    timer_special->setIntervalMs(1);
    timer_special->setEnabled(false);
    platform::connectGuarded(timer_special, &QTimer::timeout, this, [this] { timer_special_Timer(); });
    Build_menu();
}

f_random_item::~f_random_item() {
    if (Slot >= 1 && Slot <= kMaxRandomItems && GLB_random_item_forms[Slot] == this) GLB_random_item_in_use[Slot] = false;
}

void f_random_item::Build_menu() {
    m_popup = new QMenu(this);
    auto add = [this](const QString& name, const QString& caption, bool checkable) {
        QAction* a = m_popup->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };
    m_close = add(QStringLiteral("m_close"), QStringLiteral("Close (ESC)"), false);
    m_autochange = add(QStringLiteral("m_autochange"), QStringLiteral("Auto change on/off"), true);
    m_selection_change_on_off = add(QStringLiteral("m_selection_change_on_off"), QStringLiteral("Selection change on/off"), true);
    m_random_item_position_change =
        add(QStringLiteral("m_random_item_position_change"), QStringLiteral("Position change on/off"), true);
    m_color_change = add(QStringLiteral("m_color_change"), QStringLiteral("Colour change on/off"), true);
    m_col_and_cat_visible = add(QStringLiteral("m_col_and_cat_visible"),
                                QStringLiteral("Collection and category visible on/off"), true);
    m_interval_of_random_item_change = add(QStringLiteral("m_interval_of_random_item_change"),
                                           random_item::Change_interval_caption(GLB_change_interval), false);
    m_interval_of_special_effect_modulation =
        add(QStringLiteral("m_interval_of_special_effect_modulation"),
            random_item::Modulation_interval_caption(GLB_modulation_interval), false);
    m_fading = add(QStringLiteral("m_fading"), QStringLiteral("Special fading effect on/off"), true);
    m_special_color_effect =
        add(QStringLiteral("m_special_color_effect"), QStringLiteral("Special color and size effect on/off"), true);
    m_display_next_item = add(QStringLiteral("m_display_next_item"), QStringLiteral("Display next item (ENTER)"), false);
    m_display_previous_item =
        add(QStringLiteral("m_display_previous_item"), QStringLiteral("Display previous item (BACKSPACE)"), false);
    m_view_image = add(QStringLiteral("m_view_image"), QStringLiteral("View image in normal size"), false);
    m_change_selection = add(QStringLiteral("m_change_selection"), QStringLiteral("Change selection"), false);
    m_table_view_of_item = add(QStringLiteral("m_table_view_of_item"), QStringLiteral("Table view of item"), false);
    m_view_image->setVisible(false);

    platform::connectGuarded(m_close, &QAction::triggered, this, [this] { Unload(); });
    platform::connectGuarded(m_autochange, &QAction::triggered, this, [this] { m_autochange_Click(); });
    platform::connectGuarded(m_selection_change_on_off, &QAction::triggered, this,
                             [this] { m_selection_change_on_off_Click(); });
    platform::connectGuarded(m_random_item_position_change, &QAction::triggered, this,
                             [this] { m_random_item_position_change_Click(); });
    platform::connectGuarded(m_color_change, &QAction::triggered, this, [this] { m_color_change_Click(); });
    platform::connectGuarded(m_col_and_cat_visible, &QAction::triggered, this, [this] { m_col_and_cat_visible_Click(); });
    platform::connectGuarded(m_interval_of_random_item_change, &QAction::triggered, this,
                             [this] { m_interval_of_random_item_change_Click(); });
    platform::connectGuarded(m_interval_of_special_effect_modulation, &QAction::triggered, this,
                             [this] { m_interval_of_special_effect_modulation_Click(); });
    platform::connectGuarded(m_fading, &QAction::triggered, this, [this] { m_fading_Click(); });
    platform::connectGuarded(m_special_color_effect, &QAction::triggered, this, [this] { m_special_color_effect_Click(); });
    platform::connectGuarded(m_display_next_item, &QAction::triggered, this, [this] { Random_item_next(); });
    platform::connectGuarded(m_display_previous_item, &QAction::triggered, this, [this] { Random_item_previous(); });
    platform::connectGuarded(m_view_image, &QAction::triggered, this, [this] { m_view_image_Click(); });
    platform::connectGuarded(m_change_selection, &QAction::triggered, this, [this] { m_change_selection_Click(); });
    platform::connectGuarded(m_table_view_of_item, &QAction::triggered, this, [this] { m_table_view_of_item_Click(); });
}

QWidget* f_random_item::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_random_item*>(this);
}

double f_random_item::Main_width() const {
    if (MDIForm1* main = Main_window()) return tw(main->client->viewport()->width());
    return tw(800);
}

double f_random_item::Main_height() const {
    if (MDIForm1* main = Main_window()) return tw(main->client->viewport()->height());
    return tw(600);
}

// ---- Load, show, close ----------------------------------------------------------

void f_random_item::Load() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Loading = false;
        if (unloaded_) return;
        Show_error(e);
        Unload();
    }
}

void f_random_item::Form_Load() {
    if (Loading) return;
    Slot = GLB_random_item_new_slot;
    if (Slot < 1 || Slot > kMaxRandomItems || GLB_random_item_forms[Slot] != this) {
        // Only the registry's opener loads a random item window.
        GLB_selected_folder.clear();
        GLB_sql.clear();
        Slot = 0;
        Unload();
        return;
    }
    if (!frame_) {
        if (MDIForm1* main = Main_window()) {
            frame_ = main->client->addSubWindow(this, Qt::FramelessWindowHint);
            frame_->setAttribute(Qt::WA_DeleteOnClose);
            frame_->setAttribute(Qt::WA_ShowWithoutActivating);
            platform::connectGuarded(main->client, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !unloaded_) Form_Activate();
            });
        }
    }
    Load_content();
}

// The load steps from the hand-over up to the first two entries; a change of
// selection runs them again on the window's own slot.
bool f_random_item::Load_content() {
    Set_hourglass(true);
    history_.size = random_item::kHistoryCapacity;
    Loading = true;

    const QString key = GLB_colcat;
    if (!Title_of_reference(key).isEmpty()) {
        const auto content = Read_random_item_content(Collection_of(key), Category_of(key), Title_of_reference(key));
        if (content) {
            const QString folder = random_item::Picture_folder_of_content(*content);
            if (!folder.isEmpty() && QFileInfo(folder).isDir()) GLB_selected_folder = folder;
        }
    }
    Picture_files.clear();
    Picture_shown.clear();
    if (!GLB_selected_folder.isEmpty()) {
        Picture_folder = GLB_selected_folder;
        GLB_selected_folder.clear();
        Picture_files = random_item::Picture_files_of(Picture_folder);
        Picture_shown.assign(static_cast<size_t>(Picture_files.size()), false);
    } else {
        QString error;
        if (GLB_sql.isEmpty())
            error = QStringLiteral("Error 2000 10 28 23 00");
        else if (GLB_sql.contains(QLatin1String("select distinct"), Qt::CaseInsensitive))
            error = QStringLiteral("Error 2000 10 28 23 01");
        if (!error.isEmpty()) {
            GLB_sql.clear();
            Set_hourglass(false);
            Loading = false;
            platform::msgBox(error);
            if (reloading_)
                platform::runLater([this] { Unload(); }, this);
            else
                Unload();
            return false;
        }
    }
    Window_sql = GLB_sql;
    Window_selection = GLB_colcat;
    GLB_sql.clear();
    rows_.clear();
    rows_loaded_ = false;
    GLB_random_item_in_use[Slot] = true;

    Colcat_visible = GLB_random_item_colcat_visible != 0;
    m_col_and_cat_visible->setChecked(Colcat_visible);
    m_special_color_effect->setChecked(GLB_random_item_color_effect != 0);
    m_fading->setChecked(GLB_random_item_fading_effect != 0);
    m_interval_of_random_item_change->setText(random_item::Change_interval_caption(GLB_change_interval));
    m_interval_of_special_effect_modulation->setText(random_item::Modulation_interval_caption(GLB_modulation_interval));
    Timer1->setIntervalMs(random_item::Change_interval_ms(GLB_change_interval).value_or(kDefaultChangeMs));
    Auto_change = Position_change = Colour_change = Selection_change = true;
    m_autochange->setChecked(true);
    m_random_item_position_change->setChecked(true);
    m_color_change->setChecked(true);
    m_selection_change_on_off->setChecked(true);

    Random_item_next();
    if (unloaded_) return false;
    if (GLB_random_item_empty) {
        Loading = false;
        Set_hourglass(false);
        return false;
    }
    Timer1->setEnabled(true);
    Random_item_choose(true);
    if (unloaded_) return false;
    Show();
    if (GLB_random_item_fading_effect != 0 || GLB_random_item_color_effect != 0) timer_special->setEnabled(true);
    Loading = false;
    Set_hourglass(false);
    return true;
}

void f_random_item::Show() {
    if (unloaded_) return;
    // Shown without taking the focus from the window the user types in.
    if (frame_) {
        frame_->show();
        frame_->raise();
    } else {
        show();
        raise();
    }
}

void f_random_item::Unload() {
    if (unloaded_) return;
    Form_Unload();
    Close_frame();
}

void f_random_item::Form_Unload() {
    unloaded_ = true;
    if (Slot >= 1 && Slot <= kMaxRandomItems && GLB_random_item_forms[Slot] == this) GLB_random_item_in_use[Slot] = false;
    if (GLB_random_drag_slot == Slot && Slot != 0) {
        GLB_random_drag_slot = 0;
        GLB_random_drag = false;
    }
    Auto_change = false;
    Timer1->setEnabled(false);
    timer_special->setEnabled(false);
    Stop_sound();
}

void f_random_item::Close_frame() {
    Timer1->setEnabled(false);
    timer_special->setEnabled(false);
    if (frame_) {
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void f_random_item::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        if (!unloaded_) Form_Unload();
    });
    event->accept();
    if (!frame_) deleteLater();
}

void f_random_item::Rinfresca() {
    // The selection's item numbers are read again at the next change.
    rows_.clear();
    rows_loaded_ = false;
}

// ---- Choice and history -----------------------------------------------------------

bool f_random_item::Load_selection() {
    if (!rows_loaded_) {
        rows_ = Window_sql.isEmpty() ? std::vector<RandomSelectionRow>{} : Read_random_item_selection(Window_sql);
        rows_loaded_ = true;
    }
    return !rows_.empty();
}

void f_random_item::Restart_timer() {
    Timer1->setEnabled(false);
    Timer1->setIntervalMs(random_item::Change_interval_ms(GLB_change_interval).value_or(kDefaultChangeMs));
    Timer1->setEnabled(true);
}

void f_random_item::Timer1_Timer() {
    if (unloaded_) return;
    if (GLB_allow_automatic_changes && !GLB_input_box_open) Random_item_choose(false);
}

void f_random_item::Random_item_choose(bool force) {
    if (unloaded_) return;
    Restart_timer();
    if (GLB_random_drag_slot != 0 || GLB_chooser_open || GLB_global_find_open) return;
    const bool s = (Position_change || Colour_change || Selection_change) && Auto_change;
    if (!s && !force) {
        Effect_restart();
        return;
    }
    GLB_idle_seconds = 0;
    if (!Selection_change && !force) {
        display_tag(false);
        Effect_restart();
        return;
    }
    if (Picture_files.isEmpty()) {
        Load_selection();
        const auto n = static_cast<qint64>(rows_.size());
        if (history_.size > n) history_.size = static_cast<int>(n);
        if (n == 0) {
            Set_hourglass(false);
            platform::msgBox(QStringLiteral("No items found"));
            if (Loading && !reloading_) {
                GLB_random_item_empty = true;
            } else {
                Timer1->setEnabled(false);
                platform::runLater([this] { Unload(); }, this);
            }
            return;
        }
        const qint64 pos = random_item::Choose_row(rows_, rnd());
        history_.push(QString::number(rows_[static_cast<size_t>(pos)].item_nr));
    } else {
        const int k = random_item::Choose_picture(Picture_shown, rnd());
        history_.push(Picture_files[k]);
    }
    display_tag(force);
    Effect_restart();
}

void f_random_item::Random_item_next() {
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
    if (history_.has_next()) {
        ++history_.pos;
        display_tag(true);
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    } else {
        Random_item_choose(true);
    }
}

void f_random_item::Random_item_previous() {
    Auto_change = false;
    m_autochange->setChecked(false);
    if (history_.pos >= 2) {
        --history_.pos;
        display_tag(true);
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    } else {
        QApplication::beep();
    }
}

// ---- Effects ----------------------------------------------------------------------------

QColor f_random_item::Main_back_colour() const {
    if (MDIForm1* main = Main_window()) return main->client->background().color();
    return GLB_back_color < 0 ? QApplication::palette().color(QPalette::Dark)
                              : platform::colorFromPacked(static_cast<long>(GLB_back_color));
}

void f_random_item::Set_item_size(double points) {
    if (lab_item->font().pointSizeF() == points) return;
    setLabelFont(lab_item, points, lab_item->font().bold());
    lab_item->adjustSize();
}

// The window shows the item label alone, at its size.
void f_random_item::Fit_window_to_item() {
    lab_item->adjustSize();
    lab_item->move(0, 0);
    const QSize size = lab_item->size();
    if (this->size() != size) resize(size);
    if (frame_ && frame_->size() != size) frame_->resize(size);
}

void f_random_item::timer_special_Timer() {
    if (unloaded_) return;
    if (!Picture_path.isEmpty()) {
        // Nothing to animate on a picture; the timer waits at its step interval.
        const int ms = random_item::Modulation_interval_ms(GLB_modulation_interval);
        if (timer_special->interval() != ms) timer_special->setIntervalMs(ms);
        return;
    }
    if (!Auto_change) {
        if (Interval_box_open) return;
        // The changes stopped: the item at its normal size, and the timer stops.
        QWidget* main = Main_window() ? static_cast<QWidget*>(Main_window()) : Frame();
        Set_item_size(Scale_font_to_width(static_cast<int>(lab_item->text().trimmed().size()), main, 24));
        Fit_window_to_item();
        timer_special->setEnabled(false);
        Effect.target.red = 0;
        return;
    }
    const int ms = random_item::Modulation_interval_ms(GLB_modulation_interval);
    if (timer_special->interval() != ms) timer_special->setIntervalMs(ms);
    if (GLB_random_item_fading_effect != 0)
        Fading_step();
    else
        Colour_and_size_step();
}

// The text rises from near black to a light colour and sinks into the main
// window's background, over and over.
void f_random_item::Fading_step() {
    const QColor back = Main_back_colour();
    QWidget* main = Main_window() ? static_cast<QWidget*>(Main_window()) : Frame();
    Set_item_size(Scale_font_to_width(static_cast<int>(lab_item->text().trimmed().size()), main, 24));
    random_item::Fading_step(Effect, random_item::Rgb{back.red(), back.green(), back.blue()}, [] {
        random_item::Rgb c;
        Random_light_color_rgb(c.red, c.green, c.blue);
        return c;
    });
    const random_item::Rgb text = random_item::Fade_colour(Effect);
    QPalette p = lab_item->palette();
    const QColor colour(text.red, text.green, text.blue);
    if (p.color(QPalette::Window) != back || p.color(QPalette::WindowText) != colour) {
        p.setColor(QPalette::Window, back);  // the label's box disappears into the background
        p.setColor(QPalette::WindowText, colour);
        lab_item->setPalette(p);
    }
    lab_item->setAutoFillBackground(true);
    Fit_window_to_item();
}

// A new light colour at each step while the text grows from 7 to 30 points
// and shrinks back.
void f_random_item::Colour_and_size_step() {
    QPalette p = lab_item->palette();
    p.setColor(QPalette::Window, Main_back_colour());
    p.setColor(QPalette::WindowText, platform::colorFromPacked(Random_light_color()));
    lab_item->setPalette(p);
    lab_item->setAutoFillBackground(true);
    Set_item_size(random_item::Effect_next_size(lab_item->font().pointSizeF(), Effect.rising));
    Effect.rising = random_item::Effect_growing_after(lab_item->font().pointSizeF(), Effect.rising);
    Fit_window_to_item();
    // While the map chooser is open the window stays out of sight.
    if (GLB_chooser_open)
        Frame()->hide();
    else if (!Frame()->isVisible())
        Show();
}

// Each new item starts its effect afresh: the text at 7 points, the fading
// from black when at least 20 steps fit into one item change, else from white.
// The target colour and the direction go on as they were.
void f_random_item::Effect_restart() {
    if (unloaded_ || !timer_special->enabled() || !Picture_path.isEmpty()) return;
    Set_item_size(random_item::kEffectStartSize);
    const double level = random_item::Effect_start_level(Timer1->interval(), timer_special->interval());
    Effect.red = Effect.green = Effect.blue = level;
    Fit_window_to_item();
    Show();
}

// ---- Display ------------------------------------------------------------------------

void f_random_item::display_tag(bool force) {
    if (unloaded_) return;
    lab_item->setVisible(true);
    if (Colour_change) {
        setLabelColours(lab_collection, Random_light_color());
        setLabelColours(lab_cat, Random_light_color());
        // While an effect runs it owns the colours of the item label.
        if (!timer_special->enabled()) setLabelColours(lab_item, Random_light_color());
    }
    bool picture = false;
    QString sound_path;
    QImage image;
    QSize natural;
    const bool item_mode = Picture_files.isEmpty();
    if (Selection_change || force) {
        const QString entry = history_.pos >= 1 ? history_.current() : QString();
        if (entry.isEmpty() || entry == QLatin1String("0")) {
            Show();
            return;
        }
        Set_hourglass(true);
        Picture_path.clear();
        if (item_mode) {
            const auto item = Read_storm_item(entry.toLongLong());
            if (!item) {  // deleted since it was chosen: the window stays as it was
                Set_hourglass(false);
                Show();
                return;
            }
            const random_item::Link link = random_item::Link_of_content(item->content);
            if (link.kind == random_item::LinkKind::Picture && QFileInfo(link.path).isFile()) {
                try {
                    image = platform::decodePicture(link.path, {}, &natural);
                    picture = !image.isNull();
                    if (picture) Picture_path = link.path;
                } catch (const std::exception&) {
                    picture = false;  // shown as text
                }
            } else if (link.kind == random_item::LinkKind::Sound && QFileInfo(link.path).isFile()) {
                sound_path = link.path;
            }
            // Labels.
            setLabelFont(lab_collection, 10, false);
            setLabelFont(lab_cat, 10, false);
            Shown_item_nr = item->item_nr;
            Write_trace(QStringLiteral("f_random_item display slot=%1 item=%2").arg(Slot).arg(Shown_item_nr));
            lab_collection->setText(QLatin1Char(' ') + item->collection + QLatin1Char(' '));
            lab_cat->setText(QLatin1Char(' ') + item->cat + QLatin1Char(' '));
            const random_item::ItemLabel text = random_item::Item_label(*item, GLB_coll_name[7], GLB_coll_name[8]);
            lab_item->setText(text.text);
            lab_item->setToolTip(text.tooltip);
            if (picture || text.small_font) {
                setLabelFont(lab_item, 10, picture ? false : lab_item->font().bold());
            } else if (!timer_special->enabled()) {  // else the effects size the text
                QWidget* main = Main_window() ? static_cast<QWidget*>(Main_window()) : Frame();
                setLabelFont(lab_item, Scale_font_to_width(static_cast<int>(text.text.trimmed().size()), main, 24),
                        lab_item->font().bold());
            }
            Layout_labels(picture);
        } else {
            Picture_path = entry;
            lab_item->hide();
            lab_collection->hide();
            lab_cat->hide();
            if (!QFileInfo(Picture_path).isFile()) {
                Set_hourglass(false);
                Show();
                return;
            }
            try {
                image = platform::decodePicture(Picture_path, {}, &natural);
                picture = !image.isNull();
            } catch (const std::exception&) {
                picture = false;
            }
            if (!picture) {  // a picture that cannot be read shows its file name
                lab_item->setText(QLatin1Char(' ') + QFileInfo(Picture_path).fileName() + QLatin1Char(' '));
                lab_item->show();
                Layout_labels(false);
            }
        }
        // Placement inside the main window.
        platform::TwipsRect r = platform::windowTwips(Frame());
        if (r.left < 0) r.left = 0;
        if (r.left + r.width > Main_width() - 200) r.left = std::max(0.0, Main_width() - 200 - r.width);
        platform::setWindowTwips(Frame(), r);
        if (!picture) {
            picx->hide();
            if (item_mode) Picture_path.clear();
        } else {
            const QSizeF fit = random_item::Fitted_picture_size(tw(natural.width()), tw(natural.height()));
            const QSize size(std::max(1, px(fit.width())), std::max(1, px(fit.height())));
            picx->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            picx->resize(size);
            QSize window_size = Frame()->size();
            if (item_mode) {
                picx->move(lab_item->x(), lab_collection->isVisible() ? lab_item->y() + lab_item->height() : 0);
                if (!lab_collection->isVisible()) {
                    picx->move(lab_item->x(), 0);
                    window_size.setHeight(picx->height());
                } else {
                    window_size.setHeight(lab_item->height() + lab_collection->height() + picx->height());
                }
                window_size.setWidth(std::max(window_size.width(), picx->width()));
            } else {
                picx->move(0, 0);
                window_size = picx->size();
            }
            picx->show();
            picx->setToolTip(QFileInfo(Picture_path).fileName());
            if (!Colcat_visible) lab_item->hide();
            resize(window_size);
            if (frame_) frame_->resize(window_size);
        }
    }
    // Position.
    platform::TwipsRect r = platform::windowTwips(Frame());
    if (!Position_change) {
        if (Previous_center != 0) r.left = Previous_center - r.width / 2;
    } else {
        // The growing text of the colour-and-size effect stays inside the
        // main window: the window is placed at the size of its largest font.
        const bool growing_text = GLB_random_item_color_effect != 0 && timer_special->enabled() && !picture;
        if (growing_text) {
            Set_item_size(33);
            Fit_window_to_item();
            r = platform::windowTwips(Frame());
        }
        r.top = random_item::Random_offset(Main_height() - r.height - 1000, rnd());
        r.left = random_item::Random_offset(Main_width() - r.width - 200, rnd());
        if (growing_text) {
            Set_item_size(14);
            Fit_window_to_item();
            const platform::TwipsRect fitted = platform::windowTwips(Frame());
            r.width = fitted.width;
            r.height = fitted.height;
        }
    }
    platform::setWindowTwips(Frame(), r);
    if (!GLB_chooser_open && !GLB_global_find_open) Frame()->raise();
    if (!sound_path.isEmpty()) Run_item(sound_path, true);
    m_view_image->setVisible(picture);
    Show();
    Previous_center = std::round(r.left + r.width / 2);
    Set_hourglass(false);
}

// The labels of an item: one row (the item) or two (collection and category
// above the item), and the window sized to them.
void f_random_item::Layout_labels(bool picture) {
    for (QLabel* l : {lab_collection, lab_cat, lab_item}) l->adjustSize();
    if (picture && lab_item->width() < px(4500)) lab_item->resize(px(4500), lab_item->height());
    lab_collection->move(0, 0);
    lab_cat->move(lab_collection->width(), 0);
    QSize size;
    if (Colcat_visible && !timer_special->enabled()) {
        lab_collection->show();
        lab_cat->show();
        lab_item->move(0, lab_collection->height());
        const int first_row = lab_collection->width() + lab_cat->width();
        if (first_row > lab_item->width()) lab_item->resize(first_row, lab_item->height());
        if (first_row < lab_item->width())
            lab_cat->resize(lab_item->width() - lab_collection->width(), lab_cat->height());
        size = QSize(std::max(lab_cat->width() + lab_collection->width(), lab_item->width()),
                     lab_item->height() + lab_collection->height());
    } else {
        lab_item->move(0, 0);
        lab_collection->hide();
        lab_cat->hide();
        size = lab_item->size();
    }
    resize(size);
    if (frame_) frame_->resize(size);
}

// ---- View protocol -------------------------------------------------------------

void f_random_item::Get_item_nr(qint64& item_nr) {
    item_nr = Shown_item_nr;
}

void f_random_item::form_attributes(qint64& item_nr, QString& sql, int& collection_slot, QString& map_text) {
    item_nr = Shown_item_nr;
    sql = Window_sql;
    collection_slot = Window_selection.isEmpty() ? 0 : Collection_index(Collection_of(Window_selection));
    map_text.clear();
}

void f_random_item::Set_previous_center() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Previous_center = std::round(r.left + r.width / 2);
}

void f_random_item::Form_Activate() {
    GLB_active_form = QStringLiteral("f_random_item");
    GLB_active_slot = Slot;
}

// ---- Menu commands ---------------------------------------------------------------

void f_random_item::m_autochange_Click() {
    Auto_change = !Auto_change;
    m_autochange->setChecked(Auto_change);
    if (Auto_change) {
        Timer1->setEnabled(true);
        if (GLB_random_item_fading_effect != 0 || GLB_random_item_color_effect != 0) timer_special->setEnabled(true);
        GLB_random_drag_slot = 0;
        GLB_random_drag = false;
        Random_item_choose(true);
    } else {
        Timer1->setEnabled(false);
    }
}

void f_random_item::m_selection_change_on_off_Click() {
    Selection_change = !Selection_change;
    m_selection_change_on_off->setChecked(Selection_change);
}

void f_random_item::m_random_item_position_change_Click() {
    Position_change = !Position_change;
    m_random_item_position_change->setChecked(Position_change);
    Random_item_choose(true);
}

void f_random_item::m_color_change_Click() {
    Colour_change = !Colour_change;
    m_color_change->setChecked(Colour_change);
}

void f_random_item::m_col_and_cat_visible_Click() {
    GLB_random_item_colcat_visible = GLB_random_item_colcat_visible != 0 ? 0 : -1;
    Colcat_visible = GLB_random_item_colcat_visible != 0;
    m_col_and_cat_visible->setChecked(Colcat_visible);
    Set_general_param(QStringLiteral("random_item_colcat_visible"), Colcat_visible ? QStringLiteral("-1") : QStringLiteral("0"));
    const bool keep = Position_change;
    Position_change = false;
    display_tag(true);
    Position_change = keep;
}

// While one of the interval boxes is open the window's automatic changes
// pause (their check mark stays) and the effect timer does not stop itself.
void f_random_item::With_interval_box_open(const std::function<void()>& ask) {
    const bool keep = Auto_change;
    Interval_box_open = true;
    Auto_change = false;
    struct Restore {
        f_random_item* f;
        bool keep;
        ~Restore() {
            f->Auto_change = keep;
            f->Interval_box_open = false;
        }
    } restore{this, keep};
    ask();
}

void f_random_item::m_interval_of_random_item_change_Click() {
    With_interval_box_open([this] {
        Change_random_item_interval();
        m_interval_of_random_item_change->setText(random_item::Change_interval_caption(GLB_change_interval));
    });
}

void f_random_item::m_interval_of_special_effect_modulation_Click() {
    With_interval_box_open([this] {
        for (;;) {
            const QString answer = Input_box(random_item::Modulation_interval_prompt(),
                                             random_item::Modulation_interval_title(),
                                             random_item::Number_text(GLB_modulation_interval));
            if (answer.isEmpty()) return;
            const std::optional<double> value = random_item::Modulation_interval_answer(answer);
            if (!value) {
                platform::msgBox(QStringLiteral("Invalid value"));
                continue;
            }
            GLB_modulation_interval = static_cast<float>(*value);
            Set_general_param(QStringLiteral("modulation_interval"), random_item::Number_text(GLB_modulation_interval));
            m_interval_of_special_effect_modulation->setText(
                random_item::Modulation_interval_caption(GLB_modulation_interval));
            return;
        }
    });
}

void f_random_item::m_fading_Click() {
    Switch_effect(true);
}

void f_random_item::m_special_color_effect_Click() {
    Switch_effect(false);
}

// The two effects exclude each other: switching one on switches the other
// off. Both are preferences of every random item window, but only this
// window's effect timer starts or stops.
void f_random_item::Switch_effect(bool fading) {
    int& chosen = fading ? GLB_random_item_fading_effect : GLB_random_item_color_effect;
    int& other = fading ? GLB_random_item_color_effect : GLB_random_item_fading_effect;
    chosen = chosen != 0 ? 0 : -1;
    other = 0;
    const bool on = chosen != 0;
    (fading ? m_fading : m_special_color_effect)->setChecked(on);
    (fading ? m_special_color_effect : m_fading)->setChecked(false);
    const QString fading_key = QStringLiteral("random_item_special_fading_effect");
    const QString colour_key = QStringLiteral("random_item_special_color_effect");
    Set_general_param(fading ? colour_key : fading_key, QStringLiteral("0"));
    Set_general_param(fading ? fading_key : colour_key, on ? QStringLiteral("-1") : QStringLiteral("0"));
    timer_special->setIntervalMs(1);
    timer_special->setEnabled(on);
    if (!on) display_tag(true);  // the item in its normal font and colours
}

void f_random_item::m_view_image_Click() {
    Auto_change = false;
    m_autochange->setChecked(false);
    if (!Picture_path.isEmpty()) Open_picture_in_viewer(Picture_path, false);
}

void f_random_item::m_change_selection_Click() {
    Auto_change = false;
    m_autochange->setChecked(false);
    GLB_colcat = Window_selection;
    if (!Show_map_chooser()) return;
    GLB_sql = random_item::Selection_sql(GLB_colcat);
    reloading_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reloading_};
    Load_content();
}

void f_random_item::m_table_view_of_item_Click() {
    if (!Picture_files.isEmpty() || history_.pos < 1) return;
    bool ok = false;
    const qint64 nr = history_.current().toLongLong(&ok);
    if (ok && nr != 0) Open_table_at_item(nr);
}

// ---- Keys ----------------------------------------------------------------------------

void f_random_item::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        int key_code = Vb_key_code(event->key(), event->modifiers());
        int shift = Vb_shift_state(event->modifiers());
        if (event->key() == Qt::Key_Enter) key_code = kVkReturn;
        if (event->key() == Qt::Key_Menu) key_code = 93;
        int ascii = 0;
        switch (event->key()) {
        case Qt::Key_Escape: ascii = 27; break;
        case Qt::Key_Backspace: ascii = 8; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: ascii = 13; break;
        case Qt::Key_Space: ascii = 32; break;
        default: break;
        }
        if (ascii != 0 && shift == 0) {
            Form_KeyPress(ascii);
            return;
        }
        if (key_code != 0) Form_KeyDown(key_code, shift);
    });
}

void f_random_item::Form_KeyDown(int& key_code, int& shift) {
    if (key_code == 93 && shift == 0) {
        key_code = 0;
        Show_popup(Frame()->mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (key_code == 33) {
        key_code = 0;
        Random_item_previous();
        return;
    }
    if (key_code == 34) {
        key_code = 0;
        Random_item_next();
        return;
    }
    Handle_global_hot_key(shift, key_code);
}

void f_random_item::Form_KeyPress(int& key_ascii) {
    switch (key_ascii) {
    case 27:
        if (GLB_sound_playing) Stop_sound();
        if (Auto_change) {
            Auto_change = false;
            m_autochange->setChecked(false);
            Timer1->setEnabled(false);
            Frame()->hide();  // a blink: the changes have stopped
            Show();
        } else {
            platform::runLater([this] { Unload(); }, this);
        }
        break;
    case 8:
        key_ascii = 0;
        Random_item_previous();
        break;
    case 13:
    case 32:
        key_ascii = 0;
        Random_item_next();
        break;
    default: break;
    }
}

// ---- Mouse and dragging ------------------------------------------------------------

void f_random_item::Show_popup(const QPoint& global_pos) {
    m_popup->popup(global_pos);
}

void f_random_item::Start_window_drag(const QPoint& global_pos) {
    // Moving the window by hand keeps it where the user puts it.
    if (Position_change) m_random_item_position_change_Click();
    const QPoint inside = mapFromGlobal(global_pos);
    GLB_random_drag_dx = tw(inside.x());
    GLB_random_drag_dy = tw(inside.y());
    GLB_random_drag_slot = Slot;
    GLB_random_drag = true;
    Mouse_down_time = secondsSinceMidnight();
    drag_start_ = global_pos;
    drag_frame_start_ = Frame()->pos();
    pressed_ = true;
}

void f_random_item::Drop_window(const QPoint&, QObject* control) {
    pressed_ = false;
    const double elapsed = secondsSinceMidnight() - Mouse_down_time;
    const bool click = elapsed < kClickSeconds;  // also across midnight (negative)
    // However the drag ends, no window waits for it any more.
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
    Set_previous_center();
    if (click && control != picx) {
        if (control == lab_item && Selection_change) m_selection_change_on_off_Click();
        Random_item_next();
    }
}

bool f_random_item::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lab_collection && watched != lab_cat && watched != lab_item && watched != picx)
        return QWidget::eventFilter(watched, event);
    bool handled = false;
    platform::guarded([&] {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            Form_Activate();
            if (e->button() == Qt::RightButton)
                Show_popup(e->globalPosition().toPoint());
            else
                Start_window_drag(e->globalPosition().toPoint());
            handled = true;
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ && GLB_random_drag_slot == Slot) {
                Frame()->move(drag_frame_start_ + (e->globalPosition().toPoint() - drag_start_));
                handled = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ && e->button() != Qt::RightButton) {
                Drop_window(e->globalPosition().toPoint(), watched);
                handled = true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (watched == lab_collection || watched == lab_cat) {
                Form_Activate();
                Open_table_of_active_item();
                handled = true;
            } else if (watched == picx) {
                m_view_image_Click();
                handled = true;
            }
            break;
        default: break;
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}
