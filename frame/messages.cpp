/*
 * Tells the user about errors and refusals in message boxes, and writes command errors to the
 * trace as well. Two static initialisers tie it to the platform: one registers the reset of the
 * flag below, the other makes reportCommandError the guard's reporter. An exception that reaches
 * the guard thus runs through rollback, hourglass off, trace and Show_error, in that order.
 */
#include "frame/messages.h"

#include "frame/error_message_filter.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "store/session.h"

namespace {
Error_message_filter errorMessageFilter = nullptr;
// The user was told in this run that the settings cannot be saved.
bool told_settings_not_saved = false;
}  // namespace

namespace messages_module {
// The installed error filter survives a reset; the flag alone goes back.
void reset() { told_settings_not_saved = false; }
}  // namespace messages_module
static const platform::ModuleReset messagesReset{&messages_module::reset};

void Set_error_message_filter(Error_message_filter filter) { errorMessageFilter = filter; }

void Show_error(long number, const QString& description) {
    // A filter that returns true has dealt with the error, so the standard box is skipped.
    if (errorMessageFilter && errorMessageFilter(number, description)) return;
    platform::msgBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" - ") + description);
}

void Show_error(const std::exception& e) {
    if (auto* pe = dynamic_cast<const platform::Error*>(&e)) Show_error(pe->number(), pe->description());
    else Show_error(platform::kErrGeneral, QString::fromLocal8Bit(e.what()));
}

bool Remember_in_registro(const QString& key, const QString& value) {
    try {
        Scrivi_parametro_in_registro(key, value);
        return true;
    } catch (const std::exception&) {
        if (!told_settings_not_saved) {
            // Set before the box appears, so that another failure while the box is open stays
            // silent.
            told_settings_not_saved = true;
            platform::msgBox(QStringLiteral("The settings cannot be saved in the file ") + platform::settings().fileName() +
                             QStringLiteral(". The program goes on, but what it remembers for the next start (the "
                                            "last database, the last tip shown and other choices) is not kept."));
        }
        return false;
    }
}

bool Copy_file(const QString& source, const QString& destination) {
    const QString refusal = Copy_file_refusal(source, destination);
    if (refusal.isEmpty()) return true;
    Set_hourglass(false);
    platform::msgBox(refusal);
    return false;
}

void Write_trace(const QString& text) {
    if (Append_trace(text) == Trace_append::limit_reached)
        platform::msgBox(QStringLiteral("Trace file too large. Please delete it (") + Trace_file_path() + QLatin1Char(')'));
}

namespace {
// What the guard does with a command's error: what the command left open on
// the session is rolled back, the hourglass goes, the message shows.
void reportCommandError(const std::exception& e) {
    if (GLB_db && GLB_db->isOpen()) {
        // Transactions can be nested, so one rollback may not be enough. The bound of 64 ends the
        // loop even if inTransaction() stays true.
        for (int i = 0; i < 64 && GLB_db->inTransaction(); ++i) {
            try {
                GLB_db->rollbackTrans();
            } catch (...) {
                break;
            }
        }
    }
    Set_hourglass(false);
    // A trace that cannot be written must not keep the error itself from being shown.
    try {
        Write_trace(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    Show_error(e);
}
// The constant exists for its initialiser, which installs the reporter during static
// initialisation.
const bool guardReporterInstalled = (platform::setGuardReporter(&reportCommandError), true);
}  // namespace
