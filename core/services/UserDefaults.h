#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <mutex>
#include <optional>

namespace quorvelle {

// Small typed settings store: one JSON object in a file, written atomically on every change, so
// booleans, numbers and lists keep their types (plain INI settings would not).
class UserDefaults {
public:
    // A store backed by the given file; a missing file starts empty. A file that is there but holds no
    // readable settings is moved aside first (see damagedFileKeptAt), so no later write replaces it; one
    // that can't be opened at all, is no regular file or is larger than largestFileBytes is left alone
    // and the store runs on the defaults (see unsaved).
    explicit UserDefaults(QString filePath);
    // Writes what is still unwritten.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Far more than the settings this program writes, a stored step list far past the Recipe limit
    // included (ten thousand steps take some 2.5 MB).
    static constexpr qint64 largestFileBytes = 16 * 1024 * 1024;

    // The application's own store under the user's configuration folder.
    static QString standardFilePath();

    std::optional<QJsonValue> value(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;

    // Returns false when the file could not be written (the value is kept in memory all the same).
    bool setValue(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    // For a value that changes many times in a row: stored and readable at once, but written to the
    // file only by the next writeUnwritten() or change that writes (or when the store goes).
    void setValueUnwritten(const QString& key, const QJsonValue& value);
    // Writes the file when a value is still unwritten; false when it could not be written.
    bool writeUnwritten();

    QString filePath() const { return m_filePath; }
    // Where the unreadable settings file found on opening now is ("defaults.json.damaged-<date>" beside
    // it, or its own place when it could not be moved, and then no change is written); none when the file
    // was readable or missing.
    const std::optional<QString>& damagedFileKeptAt() const { return m_damagedFileKeptAt; }

    // Why changes stay in memory, found on opening: the file is there but can't be opened (it is left
    // as it is and never written over), or the folder it goes in can't be written. `reason` is the
    // system's own words ("Permission denied").
    struct Unsaved {
        enum class Kind { fileUnreadable, folderUnwritable };
        Kind kind = Kind::fileUnreadable;
        QString path; // the file, or the folder that can't be written
        QString reason;
        friend bool operator==(const Unsaved&, const Unsaved&) = default;
    };
    const std::optional<Unsaved>& unsaved() const { return m_unsaved; }

private:
    bool saveLocked();
    void keepDamagedFile();
    void checkFolderWritable();

    QString m_filePath;
    std::optional<QString> m_damagedFileKeptAt;
    std::optional<Unsaved> m_unsaved;
    mutable std::mutex m_mutex;
    QJsonObject m_values;
    bool m_unwritten = false;
};

} // namespace quorvelle
