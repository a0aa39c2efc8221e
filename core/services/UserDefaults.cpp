#include "core/services/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvelle {

UserDefaults::UserDefaults(QString filePath) : m_filePath(std::move(filePath)) {
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject())
            m_values = document.object();
    }
}

UserDefaults::~UserDefaults() {
    writeUnwritten();
}

QString UserDefaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvelle/defaults.json");
}

std::optional<QJsonValue> UserDefaults::value(const QString& key) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->isBool())
        return std::nullopt;
    return stored->toBool();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->isString())
        return std::nullopt;
    return stored->toString();
}

bool UserDefaults::setValue(const QString& key, const QJsonValue& value) {
    const std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    return saveLocked();
}

bool UserDefaults::remove(const QString& key) {
    const std::lock_guard lock(m_mutex);
    m_values.remove(key);
    return saveLocked();
}

void UserDefaults::setValueUnwritten(const QString& key, const QJsonValue& value) {
    const std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    m_unwritten = true;
}

bool UserDefaults::writeUnwritten() {
    const std::lock_guard lock(m_mutex);
    return !m_unwritten || saveLocked();
}

bool UserDefaults::saveLocked() {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    m_unwritten = false;
    return true;
}

} // namespace quorvelle
