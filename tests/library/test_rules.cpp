// The image library's rules without a window: the main panel's layout, the
// picture search, the folder listing, the thumbnail files' grid and names,
// the thumbnail sheet's geometry and the rename answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "library/folder_scan.h"
#include "library/panel_layout.h"
#include "library/picture_search.h"
#include "library/thumbnail_files.h"
#include "library/thumbnail_sheet_rules.h"
#include "tests/support/world.h"

namespace {

// Makes an empty file, with its folders first, because opening a file for writing does not create
// them. ASSERT_TRUE needs a function returning void and leaves only this one: after a failed open
// the test is marked as failed, but the caller goes on.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// ---- Layout --------------------------------------------------------------------

TEST(PanelLayout, FramesButtonsAndRowsFollowTheirEdges) {
    // The layout is computed from the label sizes alone, so the test hands in fixed ones and needs
    // no font or window. With every label 600 wide, the positions below can be worked out by hand.
    LabelSizes labels;
    for (const char* n : {"lab_string1", "lab_string2", "lab_string3", "lab_show_interval", "lab_last_picture",
                          "lab_last_slideshow", "lab_last_thumbnail", "l_picture_editor", "lab_init_dir_for_search",
                          "lab_search_results"})
        labels.insert(QString::fromLatin1(n), {0, 0, 600, 195});
    const PanelLayout l = Compute_panel_layout(labels);
    // The frames stand 90 apart: 60 + 2680 + 90 = 2830, and 2830 + 2680 + 90 = 5600. The last one
    // ends at 8280, which leaves 180 up to the panel's width.
    EXPECT_EQ(l.width, 8460);
    for (const char* frame : {"fra_pictures", "fra_slides", "fra_thumbnails"}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(l[frame].top, 60);
        EXPECT_EQ(l[frame].width, 2680);
    }
    EXPECT_EQ(l["fra_pictures"].left, 60);
    EXPECT_EQ(l["fra_slides"].left, 2830);
    EXPECT_EQ(l["fra_thumbnails"].left, 5600);
    const char* pictureButtons[] = {"b_open_picture", "b_open_last_picture", "b_delete_last_picture",
                                    "b_edit_last_picture", "b_search_picture"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(pictureButtons[i]);
        // Boxes inside a frame are measured from that frame's corner, not from the panel's. The
        // step of 300 equals the button height, so the buttons touch without a gap: tops at 220,
        // 520, 820, 1120 and 1420.
        const TwipsBox b = l[pictureButtons[i]];
        EXPECT_EQ(b.left, 90);
        EXPECT_EQ(b.top, 220 + 300 * i);
        EXPECT_EQ(b.width, 2500);
        EXPECT_EQ(b.height, 300);
    }
    EXPECT_EQ(l["b_build_slide_show"].top, 220);
    EXPECT_EQ(l["b_thumbnails_from_search_results"].top, 820);
    // Find boxes: 2500 - label - 120 wide, 45 right of the label.
    EXPECT_EQ(l["t_search_string_1"].width, 2500 - 600 - 120);
    // The box starts at 735 and is 1780 wide, so it ends at 2515, short of the buttons' right edge
    // at 2590.
    EXPECT_EQ(l["t_search_string_2"].left, 90 + 600 + 45);
    EXPECT_EQ(l["t_search_string_3"].height, 240);
    // The second sort option stands right below the first.
    EXPECT_EQ(l["o_sort_by_datetime"].top, 300);
    // Path rows: labels end 45 before the boxes, which end with the buttons.
    EXPECT_EQ(l["t_last_file"].left, 500 + 600 + 45);
    // Labels in the path rows are set by their right edge: the box starts at 1145, so the label
    // ends at 1100.
    EXPECT_EQ(l["lab_last_slideshow"].right(), l["t_last_file"].left - 45);
    EXPECT_EQ(l["t_last_slideshow"].right(), l["b_rename_last_pic"].right());
    EXPECT_EQ(l["List1"].width, l["b_change_init_dir_for_search"].right() - 60);
    // The panel's height hangs on the result list's bottom edge, so whatever pushes the list down
    // makes the panel taller too.
    EXPECT_EQ(l.height, l["List1"].bottom() + 845);
}

// Only three labels get a size here, each a different width, which shows which label drives which
// box. The other labels are left out of the map, and the layout must still come out.
TEST(PanelLayout, LongerCaptionsMoveTheBoxes) {
    LabelSizes labels;
    labels.insert(QStringLiteral("lab_string1"), {0, 0, 900, 195});
    labels.insert(QStringLiteral("lab_last_picture"), {0, 0, 1000, 195});
    labels.insert(QStringLiteral("lab_last_slideshow"), {0, 0, 1400, 195});
    const PanelLayout l = Compute_panel_layout(labels);
    EXPECT_EQ(l["t_search_string_1"].width, 2500 - 900 - 120);
    // Only lab_string1 was given a width, yet the third box shrinks to 1480 as well: the first
    // label sets the width for the find boxes.
    EXPECT_EQ(l["t_search_string_3"].width, 2500 - 900 - 120);
    // The picture label decides this column: 500 + 1000 + 45 = 1545. The slide show label is
    // wider, at 1400, but does not move the boxes.
    EXPECT_EQ(l["t_last_file"].left, 1545);
    EXPECT_EQ(l["t_picture_editor"].left, 1545);
    EXPECT_EQ(l["b_change_editor"].left, 1545 + 5800 + 45);
    // The wider label grows to the left instead: it ends at 1500 like its neighbours and so begins
    // at 100.
    EXPECT_EQ(l["lab_last_slideshow"].left, 1545 - 45 - 1400);
}

// No two controls of the panel overlap, whatever its font makes of the
// labels: with the design's labels, and with labels as high as a large
// font makes them. A row of paths is as high as its button.
TEST(PanelLayout, NoTwoControlsOverlap) {
    // Controls placed inside a frame, by frame.
    const std::map<QString, QString> frameOf = {
        {"b_open_picture", "fra_pictures"},          {"b_open_last_picture", "fra_pictures"},
        {"b_delete_last_picture", "fra_pictures"},   {"b_edit_last_picture", "fra_pictures"},
        {"b_search_picture", "fra_pictures"},        {"lab_string1", "fra_pictures"},
        {"lab_string2", "fra_pictures"},             {"lab_string3", "fra_pictures"},
        {"t_search_string_1", "fra_pictures"},       {"t_search_string_2", "fra_pictures"},
        {"t_search_string_3", "fra_pictures"},       {"fra_andor", "fra_pictures"},
        {"option_and", "fra_andor"},                 {"option_or", "fra_andor"},
        {"b_build_slide_show", "fra_slides"},        {"b_open_slide_show", "fra_slides"},
        {"b_resume_slide_show", "fra_slides"},       {"b_slideshow_from_search_results", "fra_slides"},
        {"c_random", "fra_slides"},                  {"c_auto_show", "fra_slides"},
        {"t_interval", "fra_slides"},                {"lab_show_interval", "fra_slides"},
        {"b_build_and_show_thumbnails", "fra_thumbnails"}, {"b_show_thumbnail_file", "fra_thumbnails"},
        {"b_thumbnails_from_search_results", "fra_thumbnails"},
        {"o_sort_by_filename", "fra_by_file_name"},  {"o_sort_by_datetime", "fra_by_file_name"},
        {"o_sort_ascending", "fra_ascending"},       {"o_sort_descending", "fra_ascending"}};
    // Frames are left out of the comparison, since a frame always overlaps the controls inside it.
    // A new frame has to be added here, and its controls to the map above, or the test compares
    // the wrong boxes.
    const std::set<QString> frames = {"fra_pictures", "fra_andor", "fra_slides", "fra_thumbnails", "fra_by_file_name",
                                      "fra_ascending"};
    // The second size is both wider and higher; at 420 a label is taller than a find box of 240,
    // so rows spaced for the small label alone would collide.
    for (const TwipsBox label : {TwipsBox{0, 0, 600, 195}, TwipsBox{0, 0, 900, 420}}) {
        SCOPED_TRACE(label.height);
        LabelSizes labels;
        for (const char* n : {"lab_string1", "lab_string2", "lab_string3", "lab_show_interval", "lab_last_picture",
                              "lab_last_slideshow", "lab_last_thumbnail", "l_picture_editor",
                              "lab_init_dir_for_search", "lab_search_results"})
            labels.insert(QString::fromLatin1(n), label);
        const PanelLayout l = Compute_panel_layout(labels);
        // Each control's box on the panel, its frames' places added.
        std::vector<std::pair<QString, TwipsBox>> placed;
        for (auto it = l.boxes.begin(); it != l.boxes.end(); ++it) {
            if (frames.count(it.key())) continue;
            TwipsBox b = it.value();
            // Climbs from frame to frame until one has no parent in the map. For option_and it
            // adds the place of fra_andor, then that of fra_pictures; a control standing directly
            // on the panel gets nothing added.
            for (auto f = frameOf.find(it.key()); f != frameOf.end(); f = frameOf.find(f->second)) {
                b.left += l[f->second].left;
                b.top += l[f->second].top;
            }
            placed.emplace_back(it.key(), b);
        }
        // Starting j after i compares each pair once and never a control with itself.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const TwipsBox& a = placed[i].second;
                const TwipsBox& b = placed[j].second;
                // The comparisons are strict, so boxes that only share an edge pass. The stacked
                // buttons need this: one ends at 520 where the next begins.
                const bool overlap = a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
                EXPECT_FALSE(overlap) << placed[i].first.toStdString() << " overlaps " << placed[j].first.toStdString();
            }
    }
}

// ---- Search ---------------------------------------------------------------------

TEST(PictureSearch, MatchesQuestionsAndPrefixes) {
    struct Case {
        FindStrings find;
        // True asks for every filled find string in the path, false for at least one. Blank
        // strings ask for nothing, so the first case matches although its second string is empty.
        // The whole path counts, folders included, and case is ignored.
        bool all_of;
        const char* path;
        bool match;
    };
    const Case cases[] = {
        {{"sea", "", "2004"}, true, "/p/SEA/2004/a.jpg", true},
        {{"sea", "", "2004"}, true, "/p/sea/a.jpg", false},
        {{"sea", "", "2004"}, false, "/p/sea/a.jpg", true},
        {{"", "  ", ""}, true, "/p/x.gif", true},
        {{"boat", "", ""}, false, "/p/boat.bmp", true},
        {{"boat", "", ""}, true, "/p/boat.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Search_path_matches(QString::fromLatin1(c.path), c.find, c.all_of), c.match);
    }
    // The search knows jpg but not jpeg, while the case of the extension does not matter.
    EXPECT_FALSE(Is_search_picture(QStringLiteral("x.jpeg")));
    EXPECT_TRUE(Is_search_picture(QStringLiteral("X.JPG")));
    // The three strings are joined by $ and closed by an underscore, so an empty third string
    // leaves "$_" at the end.
    EXPECT_EQ(Search_thumbnail_prefix({"sea", "boat", ""}, true), QStringLiteral("search_and_sea$boat$_"));
    EXPECT_EQ(Search_thumbnail_prefix({"", "", ""}, false), QStringLiteral("search_or_$$_"));
    // Characters that mean something in a path or a file pattern become one underscore each: "?["
    // gives two, and the closing underscore makes three.
    EXPECT_EQ(Search_thumbnail_prefix({"a/b", "*", "?["}, true), QStringLiteral("search_and_a_b$_$___"));
    EXPECT_EQ(Search_question({"", "", ""}, true, "/p"),
              QStringLiteral("All gif/jpg/bmp files  in directory \"/p\" and all subdirectories will be searched. Proceed?"));
    // With a space in the first string and all_of false, the question names the find boxes and
    // joins them with "or".
    EXPECT_TRUE(Search_question({" ", "", ""}, false, "/p")
                    .contains(QStringLiteral(" whose names contain string in 'find 1' or string in 'find 2' or ")));
    // The counts are given as folders, files, found. The space at the end belongs to the expected
    // text.
    EXPECT_EQ(Search_progress_text({3, 20, 4}),
              QStringLiteral("directories searched: 3  --  files searched: 20  --  files found: 4 "));
}

TEST(PictureSearch, WalksLevelByLevelAndStops) {
    testsupport::World world;
    const QString root = world.path(QStringLiteral("pics"));
    Touch(root + "/deep/deeper/z.jpg");
    Touch(root + "/deep/y.gif");
    Touch(root + "/a.jpg");
    Touch(root + "/notes.txt");
    Touch(root + "/b.jpeg");
    // Links are passed over: a link to a folder above would never end.
    ASSERT_TRUE(QFile::link(root, root + "/deep/loop"));
    // A link to a single file is skipped as well; were it followed, a.jpg would be found a second
    // time under /deep.
    ASSERT_TRUE(QFile::link(root + "/a.jpg", root + "/deep/c.jpg"));
    QStringList found;
    // Overwritten by each report, so the checks below hold only if the last report carries the
    // final counts.
    SearchCounts last;
    // True means the walk reached its end. The root is given with a trailing slash, and the paths
    // found must still have just one.
    EXPECT_TRUE(Search_pictures(root + "/", {"", "", ""}, true, [&](const QString& p) { found << p; },
                                [&](const SearchCounts& c) { last = c; }, [] { return false; }));
    // The order shows the walk by levels: the root's own file first, then /deep, then
    // /deep/deeper.
    EXPECT_EQ(found, (QStringList{root + "/a.jpg", root + "/deep/y.gif", root + "/deep/deeper/z.jpg"}));
    // The root, deep and deeper; the link named loop is not counted as a folder.
    EXPECT_EQ(last.folders, 3);
    EXPECT_EQ(last.found, 3);
    int asked = 0;
    found.clear();
    // Without a progress callback the search must still run. The stop callback says no the first
    // time and yes from the second, and a stopped search returns false.
    EXPECT_FALSE(Search_pictures(root, {"", "", ""}, true, [&](const QString& p) { found << p; }, nullptr,
                                 [&] { return ++asked > 1; }));
    // An upper bound only, so the test does not fix how often the search asks whether to stop.
    EXPECT_LE(found.size(), 1);
}

// A folder as users keep them: names in mixed case, with * ? [ and quotes,
// a name that is not UTF-8 (which no window could open), hidden files, a
// folder named like a picture, links good and broken. Listed by name ignoring case, with each file's own
// modification time; at most max_count, and "more" says when some were left.
TEST(FolderListing, ListsNormalPicturesByNameWithTheirTimes) {
    testsupport::World world;
    const QString root = world.path(QStringLiteral("photos [2026] 'x'"));
    for (const char* n : {"b.JPG", "A.jpg", "c*?[1].gif", "\"quoted\".bmp", "notes.txt", ".hidden.jpg", "a.jpeg"})
        Touch(root + "/" + QString::fromUtf8(n));
    QDir().mkpath(root + "/folder.jpg");
    // The bytes are appended after encoding the root, because a QString could not carry this name
    // unchanged to the disk. For the same reason the file is made with fopen and not with Touch.
    const QByteArray latin1 = QFile::encodeName(root) + "/\xe9t\xe9.jpg";  // not UTF-8
    FILE* latin1_file = std::fopen(latin1.constData(), "w");
    ASSERT_NE(latin1_file, nullptr);
    std::fclose(latin1_file);
    ASSERT_TRUE(QFile::link(root + "/A.jpg", root + "/link.jpg"));
    ASSERT_TRUE(QFile::link(root + "/gone.jpg", root + "/broken.jpg"));
    // The 250 milliseconds make the comparison below fail if the listing cuts times to whole
    // seconds.
    const QDateTime when(QDate(2019, 7, 4), QTime(9, 30, 15, 250));
    {
        QFile f(root + "/b.JPG");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // Starts as true, the opposite of the expected answer, so a listing that never sets it is
    // noticed.
    bool more = true;
    int left_out = 0;
    const std::vector<FolderPicture> all = List_folder_pictures(root + "/", 100, &more, &left_out);
    EXPECT_EQ(left_out, 1) << "the name that is not UTF-8 is counted";
    QStringList names;
    for (const FolderPicture& p : all) {
        ASSERT_TRUE(p.path.startsWith(root + "/")) << qPrintable(p.path);
        // Cuts off the root and one slash. A doubled slash would stay at the front of the name and
        // fail the comparison below.
        names << p.path.mid(root.size() + 1);
        EXPECT_EQ(p.date, QFileInfo(p.path).lastModified()) << qPrintable(p.path);
    }
    // Unlike the search, the listing keeps a link whose target exists. The broken link, the hidden
    // file, the folder, a.jpeg and the text file are absent, and none of them adds to left_out.
    EXPECT_EQ(names, (QStringList{"\"quoted\".bmp", "A.jpg", "b.JPG", "c*?[1].gif", "link.jpg"}));
    EXPECT_FALSE(more);
    EXPECT_EQ(all[2].date, when);

    // The limit must be applied in name order, not in the order the disk returns: the first two of
    // five are the quoted name and A.jpg.
    const std::vector<FolderPicture> first = List_folder_pictures(root, 2, &more);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].path, root + "/A.jpg");
    EXPECT_TRUE(more);
    // The call before left more as true, so the check after this one proves that a missing folder
    // resets it.
    EXPECT_TRUE(List_folder_pictures(root + "/missing", 10, &more).empty());
    EXPECT_FALSE(more);
    std::remove(latin1.constData());  // a name the temporary folder's clean-up cannot spell
}

// ---- Thumbnail files ---------------------------------------------------------------

TEST(ThumbnailGrid, WidthsAreTestedForEquality) {
    struct Case {
        int width, row, sheet;
    };
    // Only exactly 9600 and 12000 have grids of their own; 9601 already falls to the general 7 by
    // 4, the same as 15360. The sheets hold 2, 3 and 4 full rows: 10, 18 and 28.
    for (const Case c : {Case{9600, 5, 10}, Case{12000, 6, 18}, Case{9601, 7, 28}, Case{15360, 7, 28}}) {
        SCOPED_TRACE(c.width);
        int row = 0, sheet = 0;
        Thumbnail_grid_for_width(c.width, row, sheet);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(sheet, c.sheet);
    }
    // The number is padded to two digits but not cut, so 100 keeps all three.
    EXPECT_EQ(Thumbnail_file_name(QStringLiteral("_thumbnails_"), 7), QStringLiteral("_thumbnails_07.tnf"));
    EXPECT_EQ(Thumbnail_file_name(QStringLiteral("_thumbnails_"), 100), QStringLiteral("_thumbnails_100.tnf"));
    // The number is read from the end of the name; the 1 within the search text must not be taken
    // for it.
    EXPECT_EQ(Thumbnail_file_number(QStringLiteral("/t/search_or_a_1$$_100.tnf")), 100);
}

// ---- Geometry ----------------------------------------------------------------------

TEST(SheetGeometry, CellsRowsAndFitsInTwips) {
    struct WidthCase {
        double usable;
        int perRow;
        double cell;
    };
    // Both expected sides follow (usable - 320) / perRow - 150: for 9600 that is 9280 / 5 - 150 =
    // 1706.
    for (const WidthCase c : {WidthCase{9600, 5, 1706}, WidthCase{15360, 7, 15040.0 / 7 - 150}}) {
        SCOPED_TRACE(c.usable);
        EXPECT_NEAR(Sheet_cell_side(c.usable, c.perRow, 120), c.cell, 1e-9);
    }
    EXPECT_NEAR(Sheet_cell_side(15360, 7, 120), 1998.57, 0.01);
    // The inside shows the cells with a gap on both sides.
    EXPECT_DOUBLE_EQ(Sheet_window_width(5, 1706, 120, 0), 5 * (1706 + 120) + 120 + 120);

    struct CellCase {
        qint64 index;
        qint64 row, column;
        double left, top;
    };
    const double C = 1706;
    // Indexes, rows and columns count from 1. Cells are 1826 apart across and 2176 down, the extra
    // 350 lying below each picture. Index 12 with five in a row is row 3, column 2: left 1946, top
    // 120 + 2 * 2176 = 4472.
    for (const CellCase c : {CellCase{1, 1, 1, 120, 120}, CellCase{5, 1, 5, 4 * (C + 120) + 120, 120},
                             CellCase{6, 2, 1, 120, 120 + C + 120 + 350}, CellCase{12, 3, 2, C + 240, 120 + 2 * (C + 470)}}) {
        SCOPED_TRACE(c.index);
        const SheetCell cell = Sheet_cell_of(c.index, 5, C);
        EXPECT_EQ(cell.row, c.row);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_DOUBLE_EQ(cell.left, c.left);
        EXPECT_DOUBLE_EQ(cell.top, c.top);
    }
    // Two rows of 2468.57 plus 350 and 405 make 5692.14, which is rounded to a whole 5692.
    EXPECT_EQ(Sheet_height_for_rows(2, 1998.57, 405), std::llround(2 * (1998.57 + 470) + 350 + 405));

    struct FitCase {
        const char* name;
        double w, h;
        double width, height, dx, dy;
    };
    // The longer side is scaled to 1800 and the shorter one centred: 2000 by 1000 becomes 1800 by
    // 900, with (1800 - 900) / 2 = 450 above. Small pictures are enlarged, as the 700 square
    // shows.
    for (const FitCase c : {FitCase{"landscape", 2000, 1000, 1800, 900, 0, 450},
                            FitCase{"portrait", 1000, 2000, 900, 1800, 450, 0},
                            FitCase{"square", 700, 700, 1800, 1800, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const FittedPicture f = Fit_into_cell(c.w, c.h, 1800);
        EXPECT_DOUBLE_EQ(f.width, c.width);
        EXPECT_DOUBLE_EQ(f.height, c.height);
        EXPECT_DOUBLE_EQ(f.dx, c.dx);
        EXPECT_DOUBLE_EQ(f.dy, c.dy);
    }
}

TEST(SheetRename, AnswersKeepTheExtension) {
    struct Case {
        const char* answer;
        bool accepted;
        const char* name;
    };
    // An answer without a dot gets the old file's extension. A typed extension must equal the old
    // one apart from case and stays as typed. "sun.set" is refused, since what follows the dot
    // counts as an extension.
    for (const Case c : {Case{"sunset", true, "sunset.jpg"}, Case{"sunset.JPG", true, "sunset.JPG"},
                         Case{"sunset.jpg", true, "sunset.jpg"}, Case{"sunset.png", false, ""},
                         Case{"sun.set", false, ""}}) {
        SCOPED_TRACE(c.answer);
        QString name;
        EXPECT_EQ(Rename_answer(QString::fromLatin1(c.answer), QStringLiteral("/p/beach.jpg"), name), c.accepted);
        // The name is compared only for accepted answers; the empty names in the refused cases are
        // placeholders, not expectations.
        if (c.accepted) { EXPECT_EQ(name, QString::fromLatin1(c.name)); }
    }
    // A slash would lead into another folder, and "." and ".." name folders themselves. Spaces, *
    // and ? are allowed, as the next check shows.
    for (const char* bad : {"", ".", "..", "a/b.jpg"}) EXPECT_FALSE(Valid_file_name(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(Valid_file_name(QStringLiteral("a b*?.jpg")));
}

}  // namespace
