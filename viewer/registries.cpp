/*
 * Creates the viewer's windows, keeps them by slot and finds them again. Callers pass the picture
 * and its placement through shared GLB_ variables, so these must be set before a window is
 * created, because loading reads them. A creation counter gives each new window its slot, and the
 * maps hold guarded pointers that turn null when a window is destroyed, so lookups must allow for
 * null.
 */
#include "viewer/registries.h"

#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/borderless_window.h"
#include "viewer/picture_window.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace viewer_registries_module {
void reset() {
    // Deleting a window only nulls its guarded pointer; the entries stay until the clear below.
    for (auto& [slot, w] : GLB_nf_forms)
        if (w) delete w.data();
    for (auto& [slot, w] : GLB_nf2_forms)
        if (w) delete w.data();
    GLB_nf_forms.clear();
    GLB_nf2_forms.clear();
}
}  // namespace viewer_registries_module

static const platform::ModuleReset viewerRegistriesReset{&viewer_registries_module::reset};

void New_picture_window() {
    const int slot = ++GLB_nf_count;
    auto* w = new form_nf();
    // Registered before Form_Load, so code that runs during loading can already find the window by
    // its slot.
    GLB_nf_forms[slot] = w;
    w->Form_Load();
}

form_nf2* New_borderless_window(const QString& path) {
    const int slot = ++GLB_nf2_count;
    auto* w = new form_nf2();
    GLB_nf2_forms[slot] = w;
    GLB_pic_file = path;
    w->Form_Load();
    return w;
}

bool New_slide_show_window(bool one_picture) {
    Open_slide_show_window(one_picture);
    return true;
}

bool Slide_show_running() {
    for (const auto& [slot, w] : GLB_fs_forms)
        if (w && w->Shows_slides()) return true;
    return false;
}

void Slide_show_off_unless_running() {
    if (!Slide_show_running()) GLB_slide_show_on = false;
}

void Show_picture_borderless(const QString& path) {
    Set_hourglass(true);
    form_nf2* w = New_borderless_window(path);
    // A handed-over picture is used without reading the file, and the GLB_pic_ sizes are taken as
    // they stand.
    if (GLB_viewer_flag_b) {
        w->Picture1->setPicture(GLB_handed_picture);
        Release_handed_picture();
    } else {
        if (Load_picture_into(w->Picture1, path)) {
            // A failure to store the path is only reported; the picture is still shown.
            try {
                Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), path);
            } catch (const std::exception& e) {
                Show_error(e);
            }
        }
        GLB_pic_orig_width = w->Picture1->naturalWidth();
        GLB_pic_orig_height = w->Picture1->naturalHeight();
        GLB_pic_ratio = GLB_pic_orig_height > 0 ? GLB_pic_orig_width / GLB_pic_orig_height : 0;
        w->Picture1->setWidth(GLB_pic_orig_width);
        w->Picture1->setHeight(GLB_pic_orig_height);
    }
    // The window keeps its own copy because the next picture loaded overwrites the shared sizes.
    w->own_orig_width = GLB_pic_orig_width;
    w->own_orig_height = GLB_pic_orig_height;
    w->own_ratio = GLB_pic_ratio;
    w->Picture1->Move(0, 0);
    // A shown height of 0 means that no size was handed on: the picture keeps its natural size,
    // which then becomes the shared one.
    if (GLB_pic_shown_height != 0) {
        w->Picture1->setHeight(GLB_pic_shown_height);
        w->Picture1->setWidth(GLB_pic_shown_width);
    } else {
        GLB_pic_shown_height = w->Picture1->Height();
        GLB_pic_shown_width = w->Picture1->Width();
    }
    w->setSizeTwips(w->Picture1->Width(), w->Picture1->Height());
    // One-shot request to centre: a usable width of 20000 and a window of 12000 give left 4000,
    // while a window of 24000 gives -2000, overhanging equally on both sides. The position is
    // stored for later windows.
    if (GLB_viewer_flag_a) {
        GLB_viewer_flag_a = false;
        w->setPosTwips((Usable_screen_width() - w->WidthTwips()) / 2, (Usable_screen_height() - w->HeightTwips()) / 2);
        GLB_pic_window_top = w->TopTwips();
        GLB_pic_window_left = w->LeftTwips();
    } else {
        w->setPosTwips(GLB_pic_window_left, GLB_pic_window_top);
    }
    w->show();
    w->activateWindow();
    w->setFocus();
    Set_hourglass(false);
}

void Open_picture_window(const QString& path, bool keep) {
    GLB_pic_file = path;
    GLB_viewer_flag_a = true;
    // With keep set, the slot the caller stored survives, as when cropping from a slide show.
    if (!keep) GLB_keep_window = 0;
    New_picture_window();
}

bool Load_picture_into(PictureBox* target, const QString& path) {
    try {
        const QRect screen = platform::screen().geometry();
        // The file is decoded before setPicture is called, so a failed load leaves the control
        // untouched.
        target->setPicture(PictureData::load(path, screen.size()));
        return true;
    } catch (const std::exception& e) {
        Show_error(e);
        return false;
    }
}

void Close_picture_windows() {
    for (;;) {
        // Read afresh on each pass, since unloading changes the list; the loop relies on Unload
        // removing the window's slot.
        const QList<int> numbers = Open_list_slots(GLB_nf_windows);
        if (numbers.isEmpty()) return;
        form_nf* w = Picture_window(numbers.first());
        if (!w) {
            // A window gone without its unload: forget its entry.
            Open_list_remove(GLB_nf_windows, Slot_tag(numbers.first()));
            continue;
        }
        w->Unload();
    }
}

form_nf* Newest_picture_window() {
    return Picture_window(GLB_nf_count);
}

form_nf2* Newest_borderless_window() {
    // Uses find, as indexing would insert an empty entry. Once the newest window is closed the
    // result is null, even if older ones are open.
    const auto it = GLB_nf2_forms.find(GLB_nf2_count);
    return it == GLB_nf2_forms.end() ? nullptr : it->second.data();
}

void Show_viewer_main_panel() {
    // Without the main panel in the program, the registry says that it is not available.
    Open_image_viewer();
}
