#pragma once
// A world with an item store opened the way the program opens one: the main
// window, its toolbar and its menu form are shown, and the main window's
// services are wired. The views are test views registered through the view
// registry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <utility>
#include <vector>

#include "frame/hot_keys.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/frame/fake_views.h"
#include "tests/support/startup_hooks_double.h"
#include "tests/support/world.h"

namespace testsupport {

class MainWindowWorld : public ::testing::Test {
protected:
    using Params = std::vector<std::pair<QString, QString>>;

    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Bruvo");
        GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
        Install_main_window_services();
        StartupHooksDouble& h = Startup_hooks_double();
        h.on_check_expired_items = [this](bool& open) {
            ++due_checks;
            due_check_open_calendar = open;
        };
        h.on_show_help_topic = [this](int topic) { help_topics << topic; };
    }
    void TearDown() override {
        if (MDIForm1* w = Main_window()) w->Timer1->setEnabled(false);
        if (f_ghost* f = Menu_form()) f->Timer1->setEnabled(false);
        Close_session();
    }

    // Makes a store with these general parameters (and password).
    QString store(const QString& name, const Params& params = {}, const QString& password = {},
                  const std::vector<ItemRow>& rows = {}) {
        std::vector<ItemRow> items = rows;
        if (items.empty()) items.push_back({.collection = "Agenda", .cat = "Work", .title = "one"});
        const QString path = world.makeItemStore(name, items, password);
        auto db = platform::Database::open(path, password);
        for (const auto& [key, value] : params)
            db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {key, value});
        return path;
    }
    // Opens the store as the program does at start and shows the main window.
    void open(const QString& path, const QString& password = {}) {
        Glb_comando = path;
        if (!password.isEmpty()) GLB_password = password;
        ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
        ASSERT_NE(Main_window(), nullptr);
        ASSERT_NE(Menu_form(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main_window()));
    }
    void openStore(const Params& params = {}, const QString& password = {}) {
        open(store(QStringLiteral("main.zuk"), params, password), password);
    }

    // Chooses an entry of the general menu as a click does and lets its
    // command run (it waits for the menu's handler to return).
    static void choose(QAction* entry) {
        entry->trigger();
        Run_chosen_menu_commands();
    }
    MDIForm1* main() const { return Main_window(); }
    f_ghost* menu() const { return Menu_form(); }
    QWidget* background() const { return Main_window()->client->viewport(); }
    bool popupShown() const { return menu() && menu()->m_popup->isVisible(); }
    void closePopup() const {
        if (popupShown()) menu()->m_popup->close();
    }

    World world;
    testviews::Views views;
    int due_checks = 0;
    bool due_check_open_calendar = false;
    QList<int> help_topics;
};

// A test view that lives in the main window as a child window.
class ChildView : public testviews::TestView {
    // Its window: refuses to close while its view does.
    class Window : public QWidget {
    public:
        explicit Window(ChildView* view) : view_(view) {}
        void closeEvent(QCloseEvent* e) override {
            if (view_->refuse_to_close) e->ignore();
            else e->accept();
        }
        ChildView* view_;
    };

public:
    explicit ChildView(ViewKind kind) : TestView(kind) {
        widget_ = new Window(this);
        widget_->setWindowTitle(Form_name(kind));
        if (MDIForm1* w = Main_window()) {
            sub_ = w->client->addSubWindow(widget_);
            sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
    }
    ~ChildView() override { delete sub_.data(); }
    QWidget* window() override { return widget_; }
    void Show() override {
        TestView::Show();
        if (sub_) sub_->show();
    }
    void Unload() override {
        if (refuse_to_close) {  // its user chose to go on working
            ++refusals;
            return;
        }
        saved_without_asking = GLB_save_without_asking;
        TestView::Unload();
        if (sub_) sub_->hide();
    }
    bool refuse_to_close = false;
    int refusals = 0;
    bool saved_without_asking = false;

private:
    QWidget* widget_ = nullptr;
    QPointer<QMdiSubWindow> sub_;
};

// Registers child views for the kinds given (all kinds when none).
inline void Register_child_views(testviews::Views& views, std::vector<ViewKind> kinds = {}) {
    if (kinds.empty())
        for (int k = 0; k < kViewKindCount; ++k) kinds.push_back(static_cast<ViewKind>(k));
    for (ViewKind kind : kinds) {
        Register_view_factory(kind, [&views, kind]() -> View* {
            views.all.push_back(std::make_unique<ChildView>(kind));
            auto* v = views.all.back().get();
            if (views.configure) views.configure(*v);
            return v;
        });
    }
}

}  // namespace testsupport
