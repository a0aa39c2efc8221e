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

bool UserDefaults::saveLocked() const {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace quorvelle
