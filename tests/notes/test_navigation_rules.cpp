// The look-up lists and the map list entries.
#include <gtest/gtest.h>

#include "notes/navigation_rules.h"

// Checks the functions behind the look-up lists, the map list and the file search on plain values,
// with no window or store. Pieces are trimmed, blank ones dropped and the first spelling kept, so
// "B" adds nothing after "b". The empty entry leads even when there are no categories.
TEST(NavigationRules, CreateMapCategoriesSplitAtCommasOnceIgnoringCase) {
    EXPECT_EQ(Create_map_category_entries({"a, b", "B", "b,c", " ,d,, ", "Work"}),
              (QStringList{"", "a", "b", "c", "d", "Work"}));
    EXPECT_EQ(Create_map_category_entries({}), QStringList{""});
}

TEST(NavigationRules, ChooserCategoriesAreTrimmedOnceAndKeptWhole) {
    // "Work" stays ahead of "a,b": the input order is kept, not sorted.
    EXPECT_EQ(Chooser_category_entries({"Work", "work ", "a,b", "  "}), (QStringList{"", "Work", "a,b"}));
}

TEST(NavigationRules, MapListSkipsReferenceCategoriesAndSortsIgnoringCase) {
    const QList<Map_pair> pairs{{"b", "x"}, {"A", "> Agenda: Work"}, {"a", "Zed"}, {"C", "> x"}, {"a", "y"}};
    EXPECT_EQ(Map_list_entries(pairs, false, QString()), (QStringList{"a: y", "a: Zed", "b: x"}));
    EXPECT_EQ(Map_list_entries(pairs, true, QStringLiteral("Z")), QStringList{"a: Zed"});
    EXPECT_EQ(Map_list_caption(3), QStringLiteral("Maps - (found: 3)"));
}

TEST(NavigationRules, FileSearchTexts) {
    EXPECT_EQ(File_search_status(1, 0, 2),
              QStringLiteral("directories searched: 1  --  files searched: 0  --  files or directories found: 2 "));
    // The whole ending counts, in either case: ".HTM" passes, ".html" does not.
    for (const char* p : {"/x/a.url", "/x/a.HTM", "/x/a.Url"}) EXPECT_TRUE(Is_internet_link_file(QString::fromUtf8(p))) << p;
    for (const char* p : {"/x/a.html", "/x/a.txt", "/x/url"}) EXPECT_FALSE(Is_internet_link_file(QString::fromUtf8(p))) << p;
}
