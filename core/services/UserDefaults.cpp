#include "core/services/UserDefaults.h"

#include "core/files/RegularFileReading.h"
#include "core/services/AppLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quorvelle {

UserDefaults::UserDefaults(QString filePath) : m_filePath(std::move(filePath)) {
    // Read without waiting and only from a regular file of a sane size: a FIFO put at the path would
    // block the start before any window, a link to a device would be read until memory ran out.
    const auto bytes =
        readRegularFile(QFile::encodeName(m_filePath).toStdString(), largestFileBytes, LinkHandling::follow);
    if (!bytes && bytes.error() == ENOENT) {
        checkFolderWritable();
        return;
    }
    // A file that can't be read (another user's, a pipe, one far too large) may hold good settings or
    // be something else altogether: it is not damaged, so it is neither moved nor written over.
    if (!bytes || bytes->size() > largestFileBytes) {
        const QString reason = !bytes ? bytes.error() == EINVAL || bytes.error() == ENXIO
                                            ? QStringLiteral("Not a regular file")
                                            : QString::fromLocal8Bit(std::strerror(bytes.error()))
                                      : QString::fromLocal8Bit(std::strerror(EFBIG));
        m_unsaved = Unsaved{Unsaved::Kind::fileUnreadable, m_filePath, reason};
        qCWarning(AppLog::app()).noquote()
            << "Settings file can't be opened, running on the defaults:" << m_filePath << reason;
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) {
        keepDamagedFile();
        return;
    }
    m_values = document.object();
    checkFolderWritable();
}

// Every change replaces the file through a new one beside it, so the folder (or the nearest one that
// exists, where the rest would be made) must take new files.
void UserDefaults::checkFolderWritable() {
    QString folder = QFileInfo(m_filePath).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return;
        folder = parent;
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    m_unsaved = Unsaved{Unsaved::Kind::folderUnwritable, folder, reason};
    qCWarning(AppLog::app()).noquote()
        << "Settings folder can't be written, settings won't be saved:" << folder << reason;
}

// Moved, not copied: the kept file has the original bytes whatever made them unreadable, and the next
// launch finds no damaged file to report again.
void UserDefaults::keepDamagedFile() {
    const QString stem = m_filePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString kept = stem;
    for (int number = 2; QFileInfo::exists(kept); ++number)
        kept = stem + u'-' + QString::number(number);
    QFile damaged(m_filePath);
    if (damaged.rename(kept)) {
        qCWarning(AppLog::app()).noquote()
            << "Settings file unreadable, settings reset; the old file is" << kept;
        m_damagedFileKeptAt = kept;
        return;
    }
    // Left where it is, it is never written over: this session's changes stay in memory.
    qCWarning(AppLog::app()).noquote()
        << "Settings file unreadable, settings reset; it could not be moved aside:" << damaged.errorString();
    m_damagedFileKeptAt = m_filePath;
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
    if (m_damagedFileKeptAt == m_filePath || (m_unsaved && m_unsaved->kind == Unsaved::Kind::fileUnreadable))
        return false;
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
