/*
 * Composes the program's longer texts, shows them in one shared text window and connects them to
 * the Help menu. The functions ending in _text build a string from fixed lines and the present
 * settings, and the matching Show_ functions pass it with a title to Show_text_window. Help topics
 * go to the help window instead. Install_texts_tips_and_help_hooks installs the commands and gives
 * the menu form a TheMenuHooks object, through which it runs items, stops sounds and reads the web
 * address and support contacts.
 */
#include "shell/program_texts.h"

#include "frame/commands.h"

#include <QApplication>
#include <algorithm>
#include <QDate>
#include <QLocale>
#include <QStringList>

#include "frame/item_running.h"
#include "frame/text_window.h"
#include "shell/help_window.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/tips.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/session.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// A line of the hot-key list: the key, two tabs (one for a long key) and the description.
QString keyLine(const QString& key, const QString& description, int tabs = 2) {
    return key + QString(tabs, QLatin1Char('\t')) + description;
}

// Sorted without regard to letter case, as the menu form's sorted list sorts.
QStringList sorted(QStringList lines) {
    // Stable, so lines that differ only in letter case keep the order in which they were added. As
    // each line begins with its key, this sorts by key.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return lines;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString Publisher_web_address() {
    // Blanks around the setting are dropped, so one holding only blanks counts as no address in
    // About_text.
    return Parametro_da_registro(QString::fromLatin1(kPublisherWebAddressSetting)).trimmed();
}

void Show_text_window(const QString& text, const QString& title) {
    // Set before the window is loaded or told to show its text, since the text is passed through
    // this variable and not as an argument.
    GLB_msgbox_text = text;
    f_msgbox* w = Text_window();
    // An open text window is reused, so a new text replaces the one on view: hot keys asked for
    // while the version history is open take over its window.
    if (!w) w = Load_text_window();
    else w->Show_current_text();
    w->setWindowTitle(title);
    const MDIForm1* main = Main_window();
    w->setWindowIcon(main ? main->windowIcon() : QApplication::windowIcon());
    // Brings a minimised window back to its normal size; raising and activating it alone would not
    // do that.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

QString Version_history_window_text() {
    QStringList lines;
    lines << (GLB_organizer_edition ? QStringLiteral("VERSION HISTORY ")
                                    : QStringLiteral("VERSION HISTORY COMMON TO VELTRANO ZEDOZADA INFORMATION MANAGER "
                                                     "AND VELTRANO ZEDOZADA ORGANIZER"));
    lines << QString();
    lines << QStringLiteral("Current version is ") + Program_version();
    lines << QString();
    lines << QStringLiteral("It includes the following changes (F = bug fixed, I = improvement, N = new function)");
    lines << QString(84, QLatin1Char('-'));
    // Joining puts breaks only between lines, so one more is added to start the history on its own
    // line below the dashes.
    return lines.join(kLineBreak) + kLineBreak + Version_history_text(false);
}

void Show_version_history() {
    Show_text_window(Version_history_window_text(), GLB_product_short_name + QStringLiteral(" - Version history"));
}

QString About_text() {
    QStringList lines;
    lines << GLB_product_title + QStringLiteral(" version ") + Program_version();
    lines << QString();
    lines << QStringLiteral("Copyright (c) 2004-2009 the makers of Veltrano Zedozada. All rights reserved.");
    lines << QString();
    const QString address = Publisher_web_address();
    // The address is a setting and may be empty; the sentence then names no place, so the text
    // never shows empty quotes.
    if (address.isEmpty())
        lines << QStringLiteral("The latest versions of the program and documentation are available from its publisher.");
    else
        lines << QStringLiteral("The latest versions of the program and documentation are available at ") + quoted(address) +
                     QLatin1Char('.');
    return lines.join(kLineBreak);
}

void Show_about() {
    Show_text_window(About_text(), GLB_product_short_name + QStringLiteral(" - About this program"));
}

QString Hot_keys_text() {
    QStringList lines;
    lines << QStringLiteral("Functions generally applicable:") << QString();
    lines << keyLine(QStringLiteral("CTL+Q"), QStringLiteral("Quit program"));
    lines << keyLine(QStringLiteral("ALT+Z"), QStringLiteral("Close all maps"));
    lines << keyLine(QStringLiteral("CTL+F1"), QStringLiteral("Display hot keys"));
    lines << keyLine(QStringLiteral("ALT+F3"), QStringLiteral("File search"));
    lines << keyLine(QStringLiteral("F4"), QStringLiteral("Global Search"));
    // The calendar is slot 1 and has its fixed key in this list, shown only when that collection
    // is available.
    if (GLB_coll_available[1]) lines << keyLine(QStringLiteral("CTL+F3"), QStringLiteral("Open Calendar"));
    lines << keyLine(QStringLiteral("F6"), QStringLiteral("Find map"));
    lines << keyLine(QStringLiteral("CTL+SHIFT+T"), QStringLiteral("Insert current date/time in text box being edited"), 1);

    // A slot is listed when it has a hot key and is not marked in GLB_coll_mind_mgt. Slot 2 is
    // left out because it gets its fixed F11 lines further down, which would otherwise appear
    // beside a second entry.
    auto listed = [](int k) { return k != 2 && !GLB_coll_hot_key[k].isEmpty() && !GLB_coll_mind_mgt[k]; };
    QStringList tables;
    // Slots run from 1 to kCollectionSlots inclusive. One named Books with hot key B gives CTL+B,
    // two tabs and: Open table "Books".
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (listed(k))
            tables << keyLine(QStringLiteral("CTL+") + GLB_coll_hot_key[k], QStringLiteral("Open table ") + quoted(GLB_coll_name[k]));
    if (GLB_coll_available[2])
        tables << keyLine(QStringLiteral("F11"), QStringLiteral("Open table ") + quoted(GLB_coll_name[2]));
    // Adds an empty line and then the sorted lines one by one, so the tables form a block of their
    // own.
    lines << QString() << sorted(tables);

    QStringList maps;
    // The same slots as for tables, except kAllCollectionsSlot, which gets a table line but no map
    // line.
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (listed(k) && k != kAllCollectionsSlot)
            maps << keyLine(QStringLiteral("ALT+") + GLB_coll_hot_key[k], QStringLiteral("Open map ") + quoted(GLB_coll_name[k]));
    if (GLB_coll_available[2])
        maps << keyLine(QStringLiteral("ALT+F11"), QStringLiteral("Open map ") + quoted(GLB_coll_name[2]));
    // Added before the sort, so these two take their place among the collections' keys; digits
    // come ahead of letters, which puts ALT+0 and ALT+1 before ALT+F11.
    maps << keyLine(QStringLiteral("ALT+0"), QStringLiteral("Open top map"));
    maps << keyLine(QStringLiteral("ALT+1"), QStringLiteral("Open start map"));
    lines << QString() << sorted(maps);

    lines << QString() << QStringLiteral("Functions applicable to the active collection table (if any):") << QString();
    lines << keyLine(QStringLiteral("F2"), QStringLiteral("Edit selected record (if any)"));
    lines << keyLine(QStringLiteral("F3"), QStringLiteral("Find in current collection table"));
    lines << keyLine(QStringLiteral("F12"), QStringLiteral("Save changes (if any)"));
    lines << keyLine(QStringLiteral("ESC"), QStringLiteral("Skip edit operation (if any) else close table"));
    lines << keyLine(QStringLiteral("DEL"), QStringLiteral("Delete selected record"));

    lines << QString() << QStringLiteral("Functions applicable to the active tag map (if any):") << QString();
    // Only this group is sorted. The keys added after it keep their written order; as text, F10
    // would sort ahead of F2, because "1" comes before "2".
    lines << sorted({keyLine(QStringLiteral("DEL"), QStringLiteral("Delete selected tag")),
                     keyLine(QStringLiteral("CTL+DEL"), QStringLiteral("Delete map")),
                     keyLine(QStringLiteral("F2"), QStringLiteral("Rename tag")),
                     keyLine(QStringLiteral("CTL+F2"), QStringLiteral("Rename map")),
                     keyLine(QStringLiteral("F5"), QStringLiteral("Map autosize on/off")),
                     keyLine(QStringLiteral("F6"), QStringLiteral("Create map from selected tag")),
                     keyLine(QStringLiteral("F7"), QStringLiteral("Sort tags alphabetically")),
                     keyLine(QStringLiteral("F8"), QStringLiteral("Insert reference to another tag map")),
                     keyLine(QStringLiteral("F9"), QStringLiteral("Show/hide content of selected tag"))});
    lines << keyLine(QStringLiteral("F10"), QStringLiteral("Edit content of selected tag"));
    lines << keyLine(QStringLiteral("INS"), QStringLiteral("Create tag"));
    lines << keyLine(QStringLiteral("I"), QStringLiteral("Random item view of selected item"));
    lines << QString() << QStringLiteral("[end of list]");
    return lines.join(kLineBreak);
}

void Show_hot_keys() {
    Show_text_window(Hot_keys_text(), GLB_product_short_name + QStringLiteral(" - Hot keys"));
}

void Show_help_topic(QWidget* form, long context) {
    // The calling form plays no part: the context number alone chooses what the help window shows.
    Q_UNUSED(form);
    Show_help_window(context);
}

void Show_help_finder() {
    // Context 0 stands for no particular topic; finder and contents open the help in the same way.
    Show_help_window(0);
}

void Show_help_contents() {
    Show_help_window(0);
}

namespace {

// What the menu form asks of the parts that run items and play sounds, and
// of the program texts.
class TheMenuHooks final : public MenuHooks {
public:
    void run_item(const QString& content, bool show_errors) override { Run_item(content, show_errors); }
    bool sound_playing() override { return GLB_sound_playing; }
    void stop_sound() override { Stop_sound(); }
    QString web_site_address() override { return Publisher_web_address(); }
    // The support contacts are a setting: lines separated by ";", empty by default.
    QStringList support_contacts() override {
        // Blank parts are dropped and the others trimmed: "a; ;b " gives "a" and "b", and an empty
        // setting gives an empty list.
        QStringList contacts;
        for (const QString& line : Parametro_da_registro(QStringLiteral("support_contacts")).split(QLatin1Char(';')))
            if (!line.trimmed().isEmpty()) contacts << line.trimmed();
        return contacts;
    }
};

}  // namespace

void Install_texts_tips_and_help_hooks() {
    // The general menu's Help entries and what its other entries ask of
    // running items and sounds.
    Install_command(CommandId::UserManual, [] { Show_help_contents(); });
    Install_command(CommandId::HotKeys, [] { Show_hot_keys(); });
    Install_command(CommandId::Tips, [] { Show_tips_window(); });
    Install_command(CommandId::ReleaseNotes, [] { Show_version_history(); });
    Install_command(CommandId::AboutThisProgram, [] { Show_about(); });
    // Static because the menu form is given its address: a plain local object would be gone once
    // this function returns.
    static TheMenuHooks menu_hooks;
    Install_menu_hooks(&menu_hooks);
}
