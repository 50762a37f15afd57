// The special effects of a random item window: the item's text fading in and
// out, or changing colour and size, between two changes; the switches and the
// interval of their steps.
#include "storm/random_item_window.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "storm/random_item_support.h"

using namespace random_item_window;

QColor f_random_item::Main_back_colour() const {
    if (Main_window_face().window()) return Main_window_face().client_area_colour();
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
        QWidget* main = Main_window_face().window();
        if (!main) main = Frame();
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
    QWidget* main = Main_window_face().window();
    if (!main) main = Frame();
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
