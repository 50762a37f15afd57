#pragma once
// The toolbar and collections window f_config ("Tool bar and collections
// preferences"): for every collection slot that exists, whether it is shown
// at all, whether opening it shows its tag map instead of its table, and
// whether opening one of its categories shows the category's tag map; beside
// the list, seven boxes that show or hide the standard toolbar buttons.
//
// A top-level window of its own (not a view of the main window), modeless,
// fixed size. Every opening starts from the stored settings: the openers
// unload an open one first. "Save and exit" (F12) stores the choices as
// general parameters, copies them into the collection table and, when a
// visibility, a collection tag-map choice or a toolbar box was clicked,
// rebuilds the main window; "Cancel" (Esc) and the close box store nothing
// but the window's place.
//
// Part of the shell (shell/), above the session (startup/).
//
// Positions and sizes are twips, kept by the window for every control it
// lays out (Twips()).

#include <QString>
#include <QWidget>
#include <array>
#include <map>

#include "frame/view_protocol.h"
#include "platform/forms.h"
#include "store/collections.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

class f_config : public QWidget, public View {
    Q_OBJECT
public:
    f_config();
    ~f_config() override;

    // The design size, which Build_config_rows replaces.
    static constexpr double kDesignWidth = 8790;
    static constexpr double kDesignHeight = 4635;

    ViewKind kind() const override { return ViewKind::Config; }
    void Load() override;    // Form_Load
    void Unload() override;  // the unload handler, then the window closes
    void Show() override;
    QWidget* window() override { return this; }

    QLabel* lab_col_collection = nullptr;
    QLabel* lab_col_visible = nullptr;
    QLabel* lab_col_open_as_tagmap = nullptr;
    QLabel* lab_cat_open_as_tagmap = nullptr;
    // Element k is the row of collection slot k; element 0 is the invisible template.
    CollectionArray<QLabel*> icona{};
    CollectionArray<QLabel*> lab_collection{};
    CollectionArray<QCheckBox*> check_visible{};
    CollectionArray<QCheckBox*> check_col_open_as_tagmap{};
    CollectionArray<QCheckBox*> check_cat_open_as_tagmap{};
    QLabel* lab_toolbar_icons = nullptr;
    QLabel* icona_viewer = nullptr;
    QLabel* icona_find = nullptr;
    QLabel* icona_calendar = nullptr;
    QLabel* icona_lock = nullptr;
    QLabel* icona_print = nullptr;
    QLabel* icona_help = nullptr;
    QLabel* icona_preferences = nullptr;
    QCheckBox* c_icona_viewer = nullptr;
    QCheckBox* c_icona_find = nullptr;
    QCheckBox* c_icona_calendar = nullptr;
    QCheckBox* c_icona_lock = nullptr;
    QCheckBox* c_icona_print = nullptr;
    QCheckBox* c_icona_help = nullptr;
    QCheckBox* c_icona_preferences = nullptr;
    QPushButton* b_save_and_exit = nullptr;
    QPushButton* b_cancel = nullptr;

    // Form flags.
    bool loading = false;
    bool changed = false;

    void Restore_config_position();
    // A window whose title bar shows on no screen is centred on the usable screen.
    void Keep_title_bar_on_screen();
    void Build_config_rows();
    // Stores the choices; rebuilds the main window when changed is set.
    // Engine errors pass to the caller.
    void Save_config();
    void Salva_posizione_non_tagmap_window();
    void b_save_and_exit_Click();
    void b_cancel_Click();
    // Esc unloads; F12 saves and exits; every key but F12 then goes to the
    // global hot keys.
    void Form_KeyDown(int& key_code, int shift);

    // The twips rectangle the window gave a control (left, top, width, height).
    platform::TwipsRect Twips(const QWidget* control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ToolBox {
        QLabel* picture;
        QCheckBox* box;
        const char* key;
    };
    std::array<ToolBox, 7> toolBoxes() const;
    void place(QWidget* control, double left, double top, double width, double height);
    void setLeft(QWidget* control, double left);
    void setTop(QWidget* control, double top);
    double left(const QWidget* c) const { return Twips(c).left; }
    double top(const QWidget* c) const { return Twips(c).top; }
    double right(const QWidget* c) const { return Twips(c).left + Twips(c).width; }
    double bottom(const QWidget* c) const { return Twips(c).top + Twips(c).height; }
    // Sizes a label to its caption (its twips follow).
    void autoSize(QLabel* label);
    void Form_Unload();
    bool handleKey(QKeyEvent* event);

    std::map<const QWidget*, platform::TwipsRect> twips_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;  // holds every control
    bool unloaded_ = false;
};

// The open configuration window, nullptr when none.
f_config* Config_window();
// Registers the window for the view kind Config (the menu entry and the
// toolbar button open it through the registry).
void Register_config_window();
