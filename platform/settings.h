#pragma once
// The per-user settings store: an INI file, section "general".
// A missing value reads as the empty text.

#include <QString>
#include <memory>

class QSettings;

namespace platform {

class Settings {
public:
    // file: the INI file (created on first write).
    explicit Settings(const QString& file);
    ~Settings();
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);  // raises platform::Error when it cannot be written
    void remove(const QString& key);
    QString fileName() const;
    // ~/.config/zedozada/zedozada.conf (or under $XDG_CONFIG_HOME)
    static QString defaultFile();

private:
    std::unique_ptr<QSettings> s_;
};

}  // namespace platform
