// The hourglass a map command holds while several windows reload: the
// layouts, tables and other views it reloads end their own hourglass as they
// finish, which must not show through; a message or question shown meanwhile
// shows with the normal pointer.
#include <QColor>
#include <memory>

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "store/utilities.h"
#include "tagmap/tagmap_window.h"

namespace {

int holds = 0;
// The pointer's own handler, which the holds stand in front of.
platform::BusyCursorHandler pointer = nullptr;
bool hourglass_shown = false;

void showHourglass(bool on) {
    if (on == hourglass_shown) return;
    hourglass_shown = on;
    if (pointer) pointer(on);
}

// What the windows ask of the pointer while a hold is on: the hold decides.
void heldPointer(bool) {}

// Runs a dialog with the normal pointer; the hourglass comes back after it.
template <typename F>
auto shown(F f) {
    struct Normal {
        Normal() { showHourglass(false); }
        ~Normal() { showHourglass(holds > 0); }
    } normal;
    return f();
}

// The dialogs while a hold is on: each shows with the normal pointer, and the
// hourglass comes back once it is answered.
class NormalPointerDialogs : public platform::Dialogs {
public:
    explicit NormalPointerDialogs(std::shared_ptr<platform::Dialogs> inner) : inner_(std::move(inner)) {}
    platform::Answer message(const platform::MessageBox& box) override {
        return shown([&] { return inner_->message(box); });
    }
    QString input(const QString& prompt, const QString& title, const QString& defaultValue) override {
        return shown([&] { return inner_->input(prompt, title, defaultValue); });
    }
    QString openFile(const QString& title, const QString& startDir, const QString& filter) override {
        return shown([&] { return inner_->openFile(title, startDir, filter); });
    }
    QString saveFile(const QString& title, const QString& startPath, const QString& filter) override {
        return shown([&] { return inner_->saveFile(title, startPath, filter); });
    }
    QString openOrNewFile(const QString& title, const QString& startDir, const QString& filter) override {
        return shown([&] { return inner_->openOrNewFile(title, startDir, filter); });
    }
    QString chooseFolder(const QString& title, const QString& startDir) override {
        return shown([&] { return inner_->chooseFolder(title, startDir); });
    }
    std::optional<QColor> chooseColor(const QColor& initial) override {
        return shown([&] { return inner_->chooseColor(initial); });
    }
    const std::shared_ptr<platform::Dialogs>& inner() const { return inner_; }

private:
    std::shared_ptr<platform::Dialogs> inner_;
};

}  // namespace

Tag_hourglass_hold::Tag_hourglass_hold() {
    if (holds++ == 0) {
        pointer = platform::setBusyCursorHandler(&heldPointer);
        hourglass_shown = false;
        auto& dialogs = platform::services().dialogs;
        if (dialogs) dialogs = std::make_shared<NormalPointerDialogs>(dialogs);
    }
    showHourglass(true);
}

Tag_hourglass_hold::~Tag_hourglass_hold() {
    if (--holds > 0) return;
    auto& dialogs = platform::services().dialogs;
    if (auto* ours = dynamic_cast<NormalPointerDialogs*>(dialogs.get())) dialogs = ours->inner();
    showHourglass(false);
    platform::setBusyCursorHandler(pointer);
    pointer = nullptr;
}

void Tag_hourglass_off() {
    Set_hourglass(false);
}
