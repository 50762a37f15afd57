// The focus mode of the storm window: every two seconds another tag comes to
// the front in a large font (a picture gets a coloured frame), every tag once
// per round; the search for a tag by its caption focuses the tag it finds.
#include "storm/storm_window.h"

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/view_placement.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "store/globals.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::Timer_focus_Timer() {
    // Index 0 asks for a drawn tag, and a positive index names one.
    if (!Storm_popup_open && GLB_allow_automatic_changes && !GLB_input_box_open) Storm_focus_tag(0);
}

void f_storm::Focus_label_font(StormTag* l) {
    l->FontSize = Scale_font_to_width(l->Caption().size(), Frame(), 24);
    // Look and size follow the new font in this order, so that callers reading Width and Height
    // afterwards get the enlarged label.
    l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
    l->adjustSize();
    l->raise();
}

void f_storm::Restore_tag_font(StormTag* l) {
    l->FontSize = Base_font_size();
    l->applyLook(GLB_random_map_transparent != 0 && l->Bold, Back_color);
    l->adjustSize();
}

// Brings a tag to the front, by number or, for index 0, by draw. A drawn tag needs focus mode on,
// no pause and no drag, while a named one, as from Find_tag, comes even without these.
void f_storm::Storm_focus_tag(int index) {
    const int n = Storm_tag_count;
    if (Storm_popup_open || n == 0 || Storm_loading || Storm_closing || Frame()->isMinimized()) return;
    if (index == 0 && (!Storm_focus_mode || Storm_paused || Storm_drag_tag != 0)) return;
    if (index != 0) {
        // Off and on again restarts the interval, so the named tag is not replaced by a tick that
        // was almost due.
        Timer_focus->setEnabled(false);
        Timer_focus->setEnabled(true);
    }
    GLB_idle_seconds = 0;
    // The old tag gets its font and place back before the index and the saved place are
    // overwritten below.
    if (Storm_focused_index > 0) Storm_unfocus_tag();
    int j = index;
    if (index == 0) {
        j = Storm_focused_index;
        while (j == Storm_focused_index && n > 1) j = Draw(n);
    }
    // A single tag is never drawn for: j stays 0 and becomes 1 here.
    if (j <= 0 || j > n) j = 1;
    // The marks make each tag come once per round, so a tag already marked gives way to an
    // unmarked one and f can differ from j.
    Storm_focused_index = storm::Next_unmarked(Storm_tag_focused, n, j);
    const int f = Storm_focused_index;
    Storm_item_nr = Item_nr_of_tag(lab(f));
    if (Is_picture_tag(f)) {
        // The frame starts 120 twips up and left of the picture. At 15 twips per pixel that is 8
        // pixels, and the 16 added to the size leaves 8 on the far sides too.
        StormTag* p = picx(f);
        sfondo->setGeometry(platform::twipsToPixels(p->Left() - 120), platform::twipsToPixels(p->Top() - 120),
                            p->width() + 16, p->height() + 16);
        QPalette pal = sfondo->palette();
        pal.setColor(QPalette::Window, platform::colorFromPacked(Random_light_color()));
        sfondo->setPalette(pal);
        sfondo->show();
        sfondo->raise();
        // Raised after the frame, which would otherwise cover the picture.
        p->raise();
        return;
    }
    StormTag* l = lab(f);
    // Zero means "not moved": Storm_unfocus_tag puts back only a coordinate that was saved here.
    Storm_focus_old_left = 0;
    Storm_focus_old_top = 0;
    Focus_label_font(l);
    const double W = Window_width(), H = Window_height();
    // A label that grew past the right edge is pulled back in. With W 12000, Left 9000 and Width
    // 5000, it ends at 14000, beyond 11880, and moves to 6880. One wider than the window starts at
    // 0.
    if (l->Left() + l->Width() > W - 120 && l->Left() > 100) {
        Storm_focus_old_left = l->Left();
        const double left = W - 120 - l->Width();
        l->setLeft(left > 0 ? left : 0);
    }
    // The lowest 620 twips stay free: with H 8000, a label 1000 high at 7000 moves up to 6380.
    if (l->Top() + l->Height() > H - 620) {
        Storm_focus_old_top = l->Top();
        l->setTop(H - 620 - l->Height());
    }
    if (l->Tip().contains(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        // Only a first line "LINK=" naming an existing wave file plays; nothing else is run.
        const QString line = First_line(l->Tip());
        if (line.startsWith(QLatin1String("LINK="), Qt::CaseInsensitive)) {
            const QString path = line.mid(5).trimmed();
            if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) && Path_exist(path)) Run_item(line, false);
        }
    }
}

void f_storm::Storm_unfocus_tag() {
    // With nothing focused this does nothing, so callers need not check first.
    if (Storm_focused_index == 0) return;
    sfondo->hide();
    const int f = Storm_focused_index;
    // A picture got only the frame, so there is no font or place to restore.
    if (Is_picture_tag(f)) {
        Storm_focused_index = 0;
        return;
    }
    if (StormTag* l = lab(f)) {
        Restore_tag_font(l);
        if (Storm_focus_old_left != 0) l->setLeft(Storm_focus_old_left);
        if (Storm_focus_old_top != 0) l->setTop(Storm_focus_old_top);
    }
    Storm_focused_index = 0;
}

// Draws from the same marks as the motion pass, Storm_tag_chosen, apart from those of the focus
// round. The result is 0 when there are no tags.
void f_storm::RANDOM_TAG(int& result) {
    const int n = Storm_tag_count;
    if (n < 1) {
        result = 0;
        return;
    }
    result = storm::Next_unmarked(Storm_tag_chosen, n, Draw(n));
}

void f_storm::Find_tag() {
    const QString s = platform::inputBox(QStringLiteral("text?")).trimmed();
    // The search begins after the last hit and wraps round, so repeating it walks through the
    // matches. With 5 tags and a last hit at 4 the order is 5, 1, 2, 3, 4.
    int j = Storm_find_last_index;
    for (int i = 0; i < Storm_tag_count; ++i) {
        ++j;
        if (j > Storm_tag_count) j = 1;
        const QString caption = lab(j)->Caption();
        if (caption.trimmed().compare(s, Qt::CaseInsensitive) == 0 || caption.contains(s, Qt::CaseInsensitive)) {
            // Without clearing the mark, a tag already shown this round would be passed over for
            // another one.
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

// Focuses the first tag whose caption equals s, ignoring case and outer blanks. It does not
// release a tag focused before, so the caller must call Storm_unfocus_tag first, as ins_item does.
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
    // Outside focus mode Timer1_Timer releases the tag once more than 3 seconds have passed since
    // this time.
    Storm_last_input_time = Now();
}
