// The rules of the random item window: choice, history, intervals, labels,
// picture sizes, selection SQL.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <set>

#include "storm/random_item_rules.h"
#include "store/collections.h"

using namespace random_item;

// Places count from 1, so pos is the place of the shown entry and, with nothing stepped back, also
// the number held. With size 3 the pushes of 4 and 5 find the list full: the entries move down by
// one and pos stays at 3.
TEST(RandomItemHistory, FillsUpToItsSizeThenDropsTheOldest) {
    History h;
    h.size = 3;
    for (int i = 1; i <= 5; ++i) h.push(QString::number(i));
    EXPECT_EQ(h.pos, 3);
    EXPECT_EQ(h.entry[1], "3");
    EXPECT_EQ(h.entry[2], "4");
    EXPECT_EQ(h.entry[3], "5");
    EXPECT_FALSE(h.has_next());
}

// Stepping through the history changes pos alone; push writes at the place after pos. From place 2
// the 99 therefore lands in place 3, over the 30, and nothing is left to go forward to.
TEST(RandomItemHistory, BackAndForwardShowTheSameEntriesAndANewChoiceOverwritesTheNext) {
    History h;
    for (const char* v : {"10", "20", "30"}) h.push(QLatin1String(v));
    h.pos = 1;  // "previous" twice
    ASSERT_TRUE(h.has_next());
    ++h.pos;
    EXPECT_EQ(h.current(), "20");
    h.push(QStringLiteral("99"));  // a new choice while not at the end
    EXPECT_EQ(h.pos, 3);
    EXPECT_EQ(h.entry[3], "99");
    EXPECT_FALSE(h.has_next());
}

// With room for a single entry the second push must land in place 1 again: pos may not grow past
// size.
TEST(RandomItemHistory, OneRowSelectionKeepsOneEntry) {
    History h;
    h.size = 1;
    h.push(QStringLiteral("7"));
    h.push(QStringLiteral("7"));
    EXPECT_EQ(h.pos, 1);
    EXPECT_FALSE(h.has_next());
}

// Seconds become whole milliseconds, and the result is empty when that is below 1 or beyond an
// int: 0.0004 s is 0.4 ms, 1e12 s is 1e15 ms. NaN has its own case because every ordered
// comparison with it is false, so a range check can let it slip through.
TEST(RandomItemRules, ChangeIntervalRefusesWhatTheTimerCannotTake) {
    const struct {
        double seconds;
        std::optional<int> ms;
    } cases[] = {{3, 3000}, {2.5, 2500}, {0.0004, std::nullopt}, {0, std::nullopt}, {-1, std::nullopt},
                 {1e12, std::nullopt}, {std::nan(""), std::nullopt}, {0.001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Change_interval_ms(c.seconds), c.ms);
    }
}

// The draw is scaled by the number of rows and cut to an index: 0.30 * 4 = 1.2 gives 1, and 0.99 *
// 4 = 3.96 gives 3. From a heading the search goes on to the following row, wrapping to 0 after
// the last. The result is an index into rows, or -1 when there are none.
TEST(RandomItemRules, HeadingRowGivesWayToTheNextOrTheFirst) {
    std::vector<RandomSelectionRow> rows = {{1, false}, {2, true}, {3, false}, {4, true}};
    EXPECT_EQ(Choose_row(rows, 0.0), 0);
    EXPECT_EQ(Choose_row(rows, 0.30), 2);  // row 1 is a heading
    EXPECT_EQ(Choose_row(rows, 0.99), 0);  // the last row is a heading
    EXPECT_EQ(Choose_row({}, 0.5), -1);
    std::vector<RandomSelectionRow> one = {{5, false}};
    EXPECT_EQ(Choose_row(one, 0.999999), 0);
}

TEST(RandomItemRules, EveryPictureOnceBeforeAnyRepeats) {
    std::vector<bool> shown(3, false);
    std::set<int> round;
    // The same draw each time (0.5 * 3 = 1.5, index 1) forces the second and third call off a
    // picture already marked, so the set fills only if marked pictures are passed over.
    // Choose_picture does the marking in the caller's vector.
    for (double r : {0.5, 0.5, 0.5}) round.insert(Choose_picture(shown, r));
    EXPECT_EQ(round, (std::set<int>{0, 1, 2}));
    // A new round starts with the drawn picture.
    EXPECT_EQ(Choose_picture(shown, 0.0), 0);
    // One mark left shows that the full set of marks was cleared before the new picture was
    // marked.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 1);
    std::vector<bool> none;
    EXPECT_EQ(Choose_picture(none, 0.3), -1);
}

// The files are created empty, so the choice goes by the name's ending, whatever its case. The
// names are sorted before comparing, so the test does not depend on the order of the folder
// listing.
TEST(RandomItemRules, PictureFilesAreTheImagesOfTheFolder) {
    QTemporaryDir dir;
    for (const char* name : {"a.JPG", "b.gif", "c.bmp", "d.png", "e.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList names;
    for (const QString& p : Picture_files_of(dir.path())) names << QFileInfo(p).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.JPG", "b.gif", "c.bmp"}));
    EXPECT_TRUE(Picture_files_of(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_EQ(Picture_folder_of_content(QStringLiteral("PicDir=/data/pics")), "/data/pics");
    EXPECT_EQ(Picture_folder_of_content(QStringLiteral("notes")), "");
}

// The row says "books" and the setting "Books", so the match has to ignore case. Only the
// collection differs in the second row, which moves the content from the text to the tooltip.
TEST(RandomItemRules, BooksShowTitleAndContentOthersTitleWithTooltip) {
    const RandomItemRow book{1, QStringLiteral("books"), QStringLiteral("Novels"), QStringLiteral("Dune"),
                             QStringLiteral("Herbert")};
    const ItemLabel a = Item_label(book, QStringLiteral("Books"), QStringLiteral("Media"));
    EXPECT_EQ(a.text, " Dune - Herbert ");
    EXPECT_TRUE(a.small_font);
    EXPECT_EQ(a.tooltip, "");
    RandomItemRow other = book;
    other.collection = QStringLiteral("Notes");
    const ItemLabel b = Item_label(other, QStringLiteral("Books"), QStringLiteral("Media"));
    EXPECT_EQ(b.text, " Dune ");
    EXPECT_EQ(b.tooltip, "Herbert");
    EXPECT_FALSE(b.small_font);
}

// The longer side is brought down to 4500 and the other scaled by the same factor: 6000x3000 takes
// 0.75 and becomes 4500x2250. Smaller pictures are not enlarged.
TEST(RandomItemRules, PictureSizeKeepsProportionsWithinTheLimit) {
    const struct {
        double w0, h0, w, h;
    } cases[] = {{6000, 3000, 4500, 2250}, {3000, 6000, 2250, 4500}, {1000, 800, 1000, 800}, {4500, 4500, 4500, 4500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w0).arg(c.h0).toStdString());
        const QSizeF s = Fitted_picture_size(c.w0, c.h0);
        EXPECT_DOUBLE_EQ(s.width(), c.w);
        EXPECT_DOUBLE_EQ(s.height(), c.h);
    }
}

// A link counts only at the very start of the content, in either case; its path ends with the line
// and loses the blanks around it. The kind follows from the path's ending.
TEST(RandomItemRules, LinksAndPlacement) {
    EXPECT_EQ(Link_of_content(QStringLiteral("link=/p/a.JPG\nmore")).kind, LinkKind::Picture);
    EXPECT_EQ(Link_of_content(QStringLiteral("LINK=/p/a.jpg")).path, "/p/a.jpg");
    EXPECT_EQ(Link_of_content(QStringLiteral("LINK= /p/a.jpg \r\nmore")).kind, LinkKind::Picture);
    EXPECT_EQ(Link_of_content(QStringLiteral("LINK= /p/a.jpg \r\nmore")).path, "/p/a.jpg");
    EXPECT_EQ(Link_of_content(QStringLiteral("LINK=/s/a.wav")).kind, LinkKind::Sound);
    EXPECT_EQ(Link_of_content(QStringLiteral("see LINK=/p/a.jpg")).kind, LinkKind::None);
    EXPECT_EQ(Random_offset(-500, 0.9), 0);  // a window larger than the space stays at 0
    EXPECT_EQ(Random_offset(1000, 0.5), 500);
}

// The key reads "collection: cat.title", and the later parts may be absent. Quotes are doubled
// within each part, since a single one would end the SQL string early.
TEST(RandomItemRules, SelectionSqlQuotesTheKey) {
    EXPECT_EQ(Selection_sql(QString()), "Select * from repos");
    EXPECT_EQ(Selection_sql(QStringLiteral("Books:")), "Select * from repos where collection='Books'");
    EXPECT_EQ(Selection_sql(QStringLiteral("O'Neil: it's")),
              "Select * from repos where collection='O''Neil' and cat='it''s'");
    EXPECT_EQ(Selection_sql(QStringLiteral("Books: Novels.Dune")),
              "Select * from repos where collection='Books' and cat='Novels' and item_title='Dune'");
}

TEST(RandomItemRules, IntervalCaptionsUseTheShortestNumber) {
    EXPECT_EQ(Change_interval_caption(2.5), "Interval of random item change (now = 2.5 secs)");
    EXPECT_EQ(Modulation_interval_caption(160), "Interval of random item modulation (now = 160 msecs)");
}

// The level is 0 (black) when change_ms / step_ms is at least 20, otherwise 255: 3000 / 160 =
// 18.75 is too few, while 3000 / 150 is exactly 20 and still fits.
TEST(RandomItemEffects, EachItemFadesFromBlackOnlyWhenTwentyStepsFitIntoAChange) {
    const struct {
        double change_ms, step_ms, level;
    } cases[] = {{3000, 160, 255}, {4000, 160, 0}, {3000, 150, 0}, {3000, 151, 255}, {3000, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.change_ms).arg(c.step_ms).toStdString());
        EXPECT_EQ(Effect_start_level(c.change_ms, c.step_ms), c.level);
    }
}

TEST(RandomItemEffects, FadingRisesToItsTargetTogetherThenSinksToTheBackground) {
    std::vector<Rgb> targets = {{120, 130, 140}};
    int drawn = 0;
    // There is one colour to hand out, so a second draw in this test would read past the end of
    // targets.
    const auto next = [&] { return targets[static_cast<size_t>(drawn++)]; };
    Fade f;
    f.target = {200, 100, 60};
    f.rising = true;  // a new item, fading from black
    const Rgb grey{50, 50, 50};
    Fading_step(f, grey, next);
    EXPECT_EQ(Fade_colour(f).red, 8);  // 200 * 10 / 255 a step
    // Every component rises by 10/255 of its own target, which is why they arrive together: after
    // 25 steps green stands at 100 * 250 / 255, about 98, and the 26th would pass 100 and is held
    // there.
    for (int i = 2; i <= 25; ++i) Fading_step(f, grey, next);
    EXPECT_TRUE(f.rising);
    EXPECT_LT(f.green, 100);
    Fading_step(f, grey, next);  // all three arrive at the 26th step
    EXPECT_FALSE(f.rising);
    EXPECT_EQ(Fade_colour(f).red, 200);
    EXPECT_EQ(Fade_colour(f).green, 100);
    EXPECT_EQ(Fade_colour(f).blue, 60);
    // Down by 10 a step, each component stopping at the background's.
    for (int i = 1; i <= 14; ++i) Fading_step(f, grey, next);
    EXPECT_EQ(Fade_colour(f).red, 60);
    EXPECT_EQ(Fade_colour(f).blue, 50);
    EXPECT_EQ(drawn, 0);
    // After 14 steps down red is at 200 - 140 = 60 while green and blue already wait at 50. This
    // step brings red to 50 too, and only with all three there is the next target drawn.
    Fading_step(f, grey, next);  // in the background: a new target, from near black
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(f.rising);
    EXPECT_EQ(f.target.blue, 140);
    EXPECT_EQ(Fade_colour(f).red, 1);
}

// Sinking stops at the background's value, and no component can be above 255, so on white all
// three count as arrived at once and a new target is drawn without any visible sinking.
TEST(RandomItemEffects, WhiteBackgroundTakesTheSinkingTextAtTheFirstStep) {
    int drawn = 0;
    const auto next = [&] {
        ++drawn;
        return Rgb{90, 200, 150};
    };
    Fade f;
    f.target = {200, 200, 200};
    f.red = 100, f.green = 180, f.blue = 240;
    Fading_step(f, Rgb{255, 255, 255}, next);
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(f.rising);
    EXPECT_EQ(f.target.red, 90);
    // Without a target the first step draws one.
    Fade none;
    none.rising = true;
    Fading_step(none, Rgb{255, 255, 255}, next);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(none.target.green, 200);
}

// The size is changed first and the direction decided from the new size, so each turn comes one
// step after the last size inside the limits. The caller has to carry both values from step to
// step.
TEST(RandomItemEffects, TextGrowsBySevenPercentToThirtyAndShrinksBackToSeven) {
    double size = kEffectStartSize;
    bool growing = true;
    int steps = 0;
    const auto step = [&] {
        const double before = size;
        size = Effect_next_size(size, growing);
        growing = Effect_growing_after(size, growing);
        ++steps;
        return before;
    };
    while (growing) {
        const double before = step();
        EXPECT_NEAR(size / before, 1.07, 1e-12);
        // The step that reaches 30 also clears growing, so the upper limit is checked only while
        // the text is still to grow.
        if (growing) { EXPECT_LT(size, 30); }
    }
    EXPECT_GE(size, 30);
    EXPECT_EQ(steps, 22);
    steps = 0;
    while (!growing) {
        const double before = step();
        EXPECT_NEAR(size / before, 0.93, 1e-12);
    }
    EXPECT_LE(size, 7);
    // Dividing by 0.93 gives back the size before the last step; it was still above 7, so the turn
    // came at the first size that reached the limit.
    EXPECT_GT(size / 0.93, 7);
    EXPECT_EQ(steps, 21);
    step();
    EXPECT_GT(size, 7);  // and grows again
}

// A comma is taken as the decimal point and blanks at the ends are dropped; numbers out of range
// move to the nearer limit, so "0,5" gives 1 and "1000" gives 300. Text that is not wholly a
// number, such as "12abc", gives no value.
TEST(RandomItemEffects, StepIntervalAnswersAreKeptWithinOneToThreeHundred) {
    const struct {
        const char* answer;
        std::optional<double> value;
    } cases[] = {{"0", 1},      {"0,5", 1},    {"250", 250},   {"1000", 300},         {"80,5", 80.5},
                 {"-20", 1},    {" 40 ", 40},  {"abc", std::nullopt}, {"12abc", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(Modulation_interval_answer(QLatin1String(c.answer)), c.value);
    }
    // Unlike the change interval, this conversion always has to yield a usable timer value: too
    // small becomes 1, too large the greatest int, and NaN falls back to 160.
    const struct {
        double ms;
        int timer;
    } timers[] = {{160, 160}, {0.4, 1}, {80.5, 80}, {std::nan(""), 160}, {1e12, std::numeric_limits<int>::max()}};
    for (const auto& t : timers) {
        SCOPED_TRACE(t.ms);
        EXPECT_EQ(Modulation_interval_ms(t.ms), t.timer);
    }
}
