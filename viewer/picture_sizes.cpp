// The picture window's size operations: original and web size, zoom, the
// borderless hand-over, the captions, the background colour and the open
// dialog.
#include <QApplication>
#include <QFileInfo>

#include "frame/screen_geometry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/borderless_window.h"
#include "viewer/picture_rules.h"
#include "viewer/picture_window.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {
// Zoom stays within what a window can show: the picture's side between
// 8 pixels and 16 times the larger of its natural side and the screen's.
// Eight of the screen's pixels.
double minSide() { return 8 * platform::twipsPerPixel(); }
// The natural sizes come from shared globals, so usePictureSizes must have run first. A picture of
// 12000 x 9000 twips on a screen of 28800 x 16200 may grow to 16 * 28800 = 460800 twips a side.
double maxSide() {
    const double screen = std::max(Usable_screen_width(), Usable_screen_height());
    return 16 * std::max({GLB_pic_orig_width, GLB_pic_orig_height, screen});
}
}  // namespace

// Shows the picture at its natural size, centred in a window as large as the usable screen. A
// picture already at that size is reloaded instead.
void form_nf::normal_size() {
    usePictureSizes();
    if (Imagex->Width() == GLB_pic_orig_width && Imagex->Height() == GLB_pic_orig_height) return Refresh_picture();
    // While this flag is set, Form_Resize returns at once. Without it the resize of the window
    // below would fit the picture to the window and undo the natural size.
    GLB_viewer_busy = true;
    Imagex->setShown(false);
    Imagex->setWidth(GLB_pic_orig_width);
    Imagex->setHeight(GLB_pic_orig_height);
    move(0, 0);
    setWindowSize(Usable_screen_width(), Usable_screen_height());
    // The same measure of the inside as in Form_Resize and Imagex_DragDrop; the three must agree,
    // because the fractions stored here are read there. With an inside of 20000 twips a picture
    // 30000 wide gets Left -5000 and the fraction -0.25.
    const double inside_w = Width() - GLB_frame_extra_width - 90, inside_h = Height() - GLB_frame_extra_height - 375;
    Imagex->Move((inside_w - Imagex->Width()) / 2, (inside_h - Imagex->Height()) / 2);
    nf_rel_left = inside_w != 0 ? static_cast<float>(Imagex->Left() / inside_w) : 0;
    nf_rel_top = inside_h != 0 ? static_cast<float>(Imagex->Top() / inside_h) : 0;
    Imagex->setShown(true);
    GLB_viewer_busy = false;
    // Larger than the window: drag mode, to look around it (switched on, never off).
    if ((Imagex->Height() > Height() - GLB_frame_height || Imagex->Width() > Width() - GLB_frame_width) &&
        !nf_drag_mode)
        Toggle_drag_mode();
}

void form_nf::Web_size() {
    usePictureSizes();
    GLB_viewer_busy = true;
    Imagex->setShown(false);
    Imagex->Move(0, 0);
    double w = 0, h = 0;
    // For 24000 x 18000 twips at 15 a pixel, the width is first cut to 11880, which makes the
    // height 8910. That is over 8160, so the result is 10880 x 8160.
    Web_size_twips(GLB_pic_orig_width, GLB_pic_orig_height, GLB_pic_ratio, w, h);
    Imagex->setWidth(w);
    Imagex->setHeight(h);
    setWindowSize(w + GLB_win_margin_width + (GLB_frame_width - 120), h + GLB_win_margin_height + (GLB_frame_height - 405));
    setWindowTitle(Size_caption(nf_path, w, h));
    Imagex->setShown(true);
    GLB_viewer_busy = false;
}

// While the window has room on the screen, the window grows by a twentieth and Form_Resize fits
// the picture to it. Once either side reaches the screen, the window stays and the picture grows
// by 1.2 inside it.
void form_nf::Zoom_in() {
    usePictureSizes();
    // A ratio of 0 marks a picture without a usable height; the divisions below need it to be
    // non-zero.
    if (GLB_pic_ratio == 0) return;
    const bool full = Width() + GLB_frame_width >= Usable_screen_width() ||
                      Height() + GLB_frame_height >= Usable_screen_height();
    if (full) {
        const double w = Imagex->Width() * 1.2;
        // Both sides are tested before anything changes, so a refused step leaves the picture as
        // it was.
        if (w > maxSide() || w / GLB_pic_ratio > maxSide()) return Warn_beep();
        Imagex->setShown(false);
        Imagex->setWidth(w);
        Imagex->setHeight(w / GLB_pic_ratio);
        Imagex->Move((Width() - GLB_frame_width - Imagex->Width()) / 2, (Height() - GLB_frame_height - Imagex->Height()) / 2);
        Imagex->setShown(true);
        return;
    }
    Imagex->setShown(false);
    GLB_viewer_busy = true;
    setWidth(Width() + Width() / 20);
    setHeight(Height() + Height() / 20);
    // Two size changes, one refit: the flag holds Form_Resize off during both and must be cleared
    // before the direct call, which would otherwise return at once.
    GLB_viewer_busy = false;
    Form_Resize();
    Imagex->setShown(true);
}

// The reverse of Zoom_in: a picture that overhangs the window's inside shrinks by 1.2 in place;
// one that fits shrinks along with its window.
void form_nf::Zoom_out() {
    usePictureSizes();
    if (GLB_pic_ratio == 0) return;
    const bool larger = Width() - GLB_frame_width - Imagex->Width() < 0 || Height() - GLB_frame_height - Imagex->Height() < 0;
    if (larger) {
        const double w = Imagex->Width() / 1.2;
        Imagex->setShown(false);
        Imagex->setWidth(w);
        Imagex->setHeight(w / GLB_pic_ratio);
        Imagex->Move((Width() - GLB_frame_width - Imagex->Width()) / 2, (Height() - GLB_frame_height - Imagex->Height()) / 2);
        Imagex->setShown(true);
        return;
    }
    if (Imagex->Width() < minSide() || Imagex->Height() < minSide()) return Warn_beep();
    Imagex->setShown(false);
    GLB_viewer_busy = true;
    setHeight(Height() - Height() / 20);
    setWidth(Width() - Width() / 20);
    GLB_viewer_busy = false;
    Form_Resize();
    Imagex->setShown(true);
}

// Form_Resize then trims the window to the picture's proportions. In drag mode it only marks the
// picture as cropped, so the window keeps the full screen and the picture its size.
void form_nf::Maximise_to_screen() {
    Imagex->setShown(false);
    GLB_viewer_busy = true;
    move(0, 0);
    setWindowSize(Usable_screen_width(), Usable_screen_height());
    GLB_viewer_busy = false;
    Form_Resize();
    Imagex->setShown(true);
}

// Hands position, shown size and the loaded picture to the borderless window through globals. That
// window is opened before this one unloads, and no member is used after Unload.
void form_nf::no_borders() {
    usePictureSizes();
    GLB_pic_window_top = Top() + GLB_win_margin_height2;
    GLB_pic_window_left = Left() + GLB_win_margin_width2;
    GLB_pic_shown_width = Imagex->Width();
    GLB_pic_shown_height = Imagex->Height();
    nf_drag_x = nf_drag_y = 0;
    GLB_handed_picture = Imagex->picture;
    GLB_viewer_flag_b = static_cast<bool>(GLB_handed_picture);
    Show_picture_borderless(nf_path);
    Unload();
    if (form_nf2* w = Newest_borderless_window()) {
        w->activateWindow();
        w->setFocus();
    }
}

void form_nf::Set_position_caption() {
    setWindowTitle(Position_caption(nf_path, Imagex->Left(), Imagex->Top()));
}

// An exact comparison with the shared natural size, so it speaks of this window only while its own
// sizes are in the globals.
bool form_nf::Picture_is_resized() const {
    return !(Imagex->Width() == GLB_pic_orig_width && Imagex->Height() == GLB_pic_orig_height);
}

void form_nf::Set_jpeg_quality_caption() {
    m_change_jpg_quality->setText(Jpeg_quality_caption(GLB_jpeg_quality));
}

void form_nf::Choose_background_color() {
    const std::optional<QColor> chosen = platform::dialogs().chooseColor(back_color);
    if (!chosen) return;
    back_color = *chosen;
    applyBackColor();
    // Form_Load reads this setting back, so the colour also applies to pictures loaded later.
    Scrivi_parametro_in_registro(QStringLiteral("pic_back_color"), QString::number(platform::packedFromColor(back_color)));
}

void form_nf::Warn_beep() {
    QApplication::beep();
}

// Returns false only when the dialog is cancelled. The last picture is offered as the starting
// point only if its path still exists.
bool Choose_and_open_picture() {
    Slide_show_off_unless_running();
    const QString last = Parametro_da_registro(QStringLiteral("last_picture_file"));
    const QString start = Path_exist(last) ? last : QString();
    const QString chosen = platform::dialogs().openFile(QString(), start, QStringLiteral("Image (*.jpg;*.gif;*.bmp)"));
    if (chosen.isEmpty()) return false;
    Open_picture_in_viewer(chosen, false);
    return true;
}
