/*
 * Works out the position and size of the main panel's controls from the measured sizes of its
 * labels alone, touching no widget. One function fills a name-keyed hash from top to bottom: three
 * frames side by side, then the path rows, then the results list. Later boxes read the edges of
 * earlier ones back out of that hash, so the order of the statements is part of the layout. A
 * frame whose size depends on its contents is entered first with zeros and completed once they are
 * placed.
 */
#include "library/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
// A height as a whole number of 15-twip pixels.
constexpr int wholePixels(int twips) { return twips / 15 * 15; }
}  // namespace

PanelLayout Compute_panel_layout(const LabelSizes& labels) {
    PanelLayout out;
    auto& b = out.boxes;
    const int HB = wholePixels(300);
    // 250 is not a multiple of 15, so the integer division drops it to 16 pixels, 240 twips; 300
    // stays 300.
    const int HT = wholePixels(250);
    auto label = [&](const char* name) {
        // A name absent from labels yields an all-zero box. Callers use the copy for its size and
        // set left and top themselves.
        TwipsBox box = labels.value(QString::fromLatin1(name));
        return box;
    };
    // Reading a name not placed yet gives 0 and also inserts an empty box under it, so a misspelt
    // name shows up as an extra entry in the result rather than as an error.
    auto below = [&](const char* name) { return b[QString::fromLatin1(name)].bottom(); };
    auto rightOf = [&](const char* name) { return b[QString::fromLatin1(name)].right(); };
    // The reference points into the hash, and inserting another name may move the stored boxes.
    // Use it at once and don't keep it across another placement.
    auto at = [&](const char* name) -> TwipsBox& { return b[QString::fromLatin1(name)]; };

    // Pictures frame.
    at("fra_pictures") = {60, 60, 2680, 0};
    const char* pictureButtons[] = {"b_open_picture", "b_open_last_picture", "b_delete_last_picture",
                                    "b_edit_last_picture", "b_search_picture"};
    int top = 220;
    for (const char* n : pictureButtons) {
        at(n) = {90, top, 2500, HB};
        top += HB;
    }
    const char* findLabels[] = {"lab_string1", "lab_string2", "lab_string3"};
    const char* findBoxes[] = {"t_search_string_1", "t_search_string_2", "t_search_string_3"};
    top = below("b_search_picture") + 45;
    for (int i = 0; i < 3; ++i) {
        TwipsBox l = label(findLabels[i]);
        l.left = 90;
        l.top = top;
        at(findLabels[i]) = l;
        // The label's height sets the row pitch: a 195-high label gives rows 285 apart, which
        // leaves 45 between the 240-high boxes.
        top = l.bottom() + 90;
    }
    // All three boxes share the column set by the first label. Its width cancels out, so their
    // right edge stays at 2515 inside the 2680-wide frame: a 600-wide label gives left 735 and
    // width 1780.
    const int findWidth = 2500 - at("lab_string1").width - 120;
    const int findLeft = rightOf("lab_string1") + 45;
    for (int i = 0; i < 3; ++i) at(findBoxes[i]) = {findLeft, at(findLabels[i]).top, findWidth, HT};
    at("option_and") = {315, 90, 735, 195};
    at("option_or") = {1125, 90, 735, 195};
    // Below the last find row, its label included (a large font's label is
    // higher than its box).
    at("fra_andor") = {90 + 160, std::max(below("t_search_string_3"), below("lab_string3")), rightOf("option_or"),
                       below("option_and")};
    at("fra_pictures").height = below("fra_andor") + 60;

    // Slide shows frame.
    at("fra_slides") = {rightOf("fra_pictures") + 90, at("fra_pictures").top, 0, 0};
    const char* slideButtons[] = {"b_build_slide_show", "b_open_slide_show", "b_resume_slide_show",
                                  "b_slideshow_from_search_results"};
    top = 220;
    for (const char* n : slideButtons) {
        at(n) = {90, top, 2500, HB};
        top += HB;
    }
    at("c_random") = {90, below("b_slideshow_from_search_results") + 45, 1725, 210};
    at("c_auto_show") = {90, below("c_random") + 45, 1845, 210};
    at("t_interval") = {90, below("c_auto_show") + 45, 700, 285};
    {
        TwipsBox l = label("lab_show_interval");
        l.left = rightOf("t_interval") + 45;
        l.top = at("t_interval").top;
        at("lab_show_interval") = l;
    }
    at("fra_slides").height = std::max(below("t_interval"), below("lab_show_interval")) + 90;
    // Must be set before the thumbnails frame is placed, since that takes its left from this
    // frame's right edge.
    at("fra_slides").width = at("fra_pictures").width;
    at("c_black_screen") = {at("fra_slides").left, below("fra_slides") + 90, 1725, 210};
    at("c_fit_mode") = {at("fra_slides").left, below("c_black_screen") + 90, 1725, 210};

    // Thumbnails frame and the two sort frames.
    at("fra_thumbnails") = {rightOf("fra_slides") + 90, at("fra_pictures").top, 0, 0};
    const char* thumbButtons[] = {"b_build_and_show_thumbnails", "b_show_thumbnail_file",
                                  "b_thumbnails_from_search_results"};
    top = 220;
    for (const char* n : thumbButtons) {
        at(n) = {90, top, 2500, HB};
        top += HB;
    }
    at("fra_thumbnails").height = below("b_thumbnails_from_search_results") + 75;
    at("fra_thumbnails").width = at("fra_pictures").width;
    at("o_sort_by_filename") = {0, 30, 1650, 270};
    // The second option stands right below the first (not over its foot).
    at("o_sort_by_datetime") = {0, below("o_sort_by_filename"), 1725, 270};
    at("fra_by_file_name") = {at("fra_thumbnails").left, below("fra_thumbnails") + 45, 1875,
                              below("o_sort_by_datetime")};
    at("o_sort_ascending") = {0, at("o_sort_by_filename").top, 1530, 270};
    at("o_sort_descending") = {0, at("o_sort_by_datetime").top, 1725, 270};
    at("fra_ascending") = {at("fra_by_file_name").left, below("fra_by_file_name"), 1905, below("o_sort_descending")};
    // No label affects this: three 2680-wide frames, with 60 before the first and 90 between them,
    // end at 8280, giving 8460.
    out.width = rightOf("fra_thumbnails") + 180;

    // Path rows. Each row is as high as the tallest of its label, its box and
    // its button (which stands 15 below the row's top); the next row starts
    // below it, so that no button reaches into the row under it.
    auto rowBottom = [&](std::initializer_list<const char*> names) {
        int bottom = 0;
        for (const char* n : names) bottom = std::max(bottom, below(n));
        return bottom;
    };
    {
        TwipsBox l = label("lab_last_picture");
        l.left = 500;
        // Only the pictures frame decides where the rows start. With 195-high labels it ends at
        // 2980 and the first row starts at 3070, while c_fit_mode in the middle column ends at
        // 3010.
        l.top = below("fra_pictures") + 90;
        at("lab_last_picture") = l;
    }
    at("t_last_file") = {rightOf("lab_last_picture") + 45, at("lab_last_picture").top, 5800, HT};
    at("b_rename_last_pic") = {rightOf("t_last_file") + 45, at("lab_last_picture").top + 15, 1000, 285};
    const int boxLeft = at("t_last_file").left;
    // Lets rows without a button end level with the button of the first row: 5800 + 1000 + 45 =
    // 6845.
    const int wideWidth = at("t_last_file").width + at("b_rename_last_pic").width + 45;
    auto rightAligned = [&](const char* name, int labelTop) {
        TwipsBox l = label(name);
        // Label right edges line up 45 before the boxes. As the first label starts at 500, another
        // may be up to 500 wider before its left turns negative.
        l.left = boxLeft - l.width - 45;
        l.top = labelTop;
        at(name) = l;
    };
    // With labels no higher than 300, the button decides the row's bottom: 15 + 285 puts it 300
    // below the top, so the next row starts 390 below this one.
    rightAligned("lab_last_slideshow", rowBottom({"lab_last_picture", "t_last_file", "b_rename_last_pic"}) + 90);
    at("t_last_slideshow") = {boxLeft, at("lab_last_slideshow").top, wideWidth, HT};
    rightAligned("lab_last_thumbnail", rowBottom({"lab_last_slideshow", "t_last_slideshow"}) + 90);
    at("t_last_thumbnail_file") = {boxLeft, at("lab_last_thumbnail").top, wideWidth, HT};
    rightAligned("l_picture_editor", rowBottom({"lab_last_thumbnail", "t_last_thumbnail_file"}) + 45);
    at("t_picture_editor") = {boxLeft, at("l_picture_editor").top, at("t_last_file").width, HT};
    at("b_change_editor") = {rightOf("t_picture_editor") + 45, at("l_picture_editor").top + 15, 1000, 285};
    rightAligned("lab_init_dir_for_search", rowBottom({"l_picture_editor", "t_picture_editor", "b_change_editor"}) + 90);
    at("t_init_dir_for_search") = {boxLeft, at("lab_init_dir_for_search").top, at("t_last_file").width, 285};
    at("b_change_init_dir_for_search") = {rightOf("t_init_dir_for_search") + 45, at("lab_init_dir_for_search").top + 15,
                                          1000, 285};

    // Results.
    {
        TwipsBox l = label("lab_search_results");
        l.width = kSearchResultsWidth;
        l.top = rowBottom({"lab_init_dir_for_search", "t_init_dir_for_search", "b_change_init_dir_for_search"}) + 90;
        // Centres the fixed width in the panel, so out.width must already be set: 4230 - 4012.5 =
        // 217.5, which lround takes to 218.
        l.left = static_cast<int>(std::lround(out.width / 2.0 - l.width / 2.0));
        at("lab_search_results") = l;
    }
    // The left edge is 90 and the width is 60 less than the button's right edge, so the list ends
    // 30 to the right of that button.
    at("List1") = {at("fra_pictures").left + 30, below("lab_search_results"), rightOf("b_change_init_dir_for_search") - 60,
                   1100};
    // The menu bar is always shown (its "Do" menu never hides).
    out.height = below("List1") + 45 + 800 - 350 + 350;
    return out;
}
