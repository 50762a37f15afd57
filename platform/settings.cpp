// The per-user settings store over QSettings (INI file, section "general").
#include "platform/settings.h"

#include <QDir>
#include <QSettings>

#include "platform/error.h"

namespace platform {

namespace {
constexpr long kErrPathFileAccess = 75;  // "Path/File access error"
// The section "general" is the INI file's top section, which Qt writes as
// [General] (and reads from [General] or [general]). A group named "general"
// would not do: Qt writes it as [%General] and reads that back as "General",
// so a value would be lost once the program restarts.
QString keyOf(const QString& key) { return key; }
}  // namespace

Settings::Settings(const QString& file) : s_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

Settings::~Settings() = default;

QString Settings::value(const QString& key) const {
    const QVariant v = s_->value(keyOf(key));
    // A hand-edited line with unquoted commas reads as a list.
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void Settings::setValue(const QString& key, const QString& value) {
    s_->setValue(keyOf(key), value);
    s_->sync();
    if (s_->status() == QSettings::AccessError)
        throw Error(kErrPathFileAccess, QStringLiteral("Path/File access error"));
}

void Settings::remove(const QString& key) {
    s_->remove(keyOf(key));
    s_->sync();
    if (s_->status() == QSettings::AccessError)
        throw Error(kErrPathFileAccess, QStringLiteral("Path/File access error"));
}

QString Settings::fileName() const { return s_->fileName(); }

QString Settings::defaultFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zedozada/zedozada.conf");
}

}  // namespace platform
