#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace quorvelle {

class UserDefaults;

// What the file list's table says about its Steps column; only that column's visibility is kept.
struct FileListColumns {
    enum class Visibility { automatic, visible, hidden };
    Visibility steps = Visibility::automatic;

    friend bool operator==(const FileListColumns&, const FileListColumns&) = default;
};

// The five user preferences. Each is written to the user defaults on every assignment, also an
// unchanged one; observers hear only of real changes.
class AppSettings : public QObject {
    Q_OBJECT
public:
    static inline const QString reduceEnergyUseKey =
        QStringLiteral("com.harvik.quorvelle.reduceEnergyUse.v1");
    static inline const QString confirmRunsWithWarningsKey =
        QStringLiteral("com.harvik.quorvelle.confirmRunsWithWarnings.v1");
    static inline const QString showCommandsKey = QStringLiteral("com.harvik.quorvelle.showCommands.v1");
    static inline const QString showsStepsColumnKey =
        QStringLiteral("com.harvik.quorvelle.showsStepsColumn.v1");
    static inline const QString libraryOpensAsWindowKey =
        QStringLiteral("com.harvik.quorvelle.libraryOpensAsWindow.v1");

    // Reads the five keys; writes nothing.
    explicit AppSettings(std::shared_ptr<UserDefaults> defaults, QObject* parent = nullptr);

    bool reduceEnergyUse() const { return m_reduceEnergyUse; }
    bool confirmRunsWithWarnings() const { return m_confirmRunsWithWarnings; }
    bool showCommands() const { return m_showCommands; }
    bool showsStepsColumn() const { return m_showsStepsColumn; }
    bool libraryOpensAsWindow() const { return m_libraryOpensAsWindow; }

    void setReduceEnergyUse(bool on);
    void setConfirmRunsWithWarnings(bool on);
    void setShowCommands(bool on);
    void setShowsStepsColumn(bool on);
    void setLibraryOpensAsWindow(bool on);

    FileListColumns fileListColumns() const;
    // The column counts as shown only when it is exactly visible; automatic counts as hidden.
    void setFileListColumns(const FileListColumns& columns);

Q_SIGNALS:
    void reduceEnergyUseChanged();
    void confirmRunsWithWarningsChanged();
    void showCommandsChanged();
    void showsStepsColumnChanged();
    void libraryOpensAsWindowChanged();

private:
    void assign(bool& field, bool value, const QString& key, void (AppSettings::*changed)());

    std::shared_ptr<UserDefaults> m_defaults;
    bool m_reduceEnergyUse = false;
    bool m_confirmRunsWithWarnings = true;
    bool m_showCommands = false;
    bool m_showsStepsColumn = false;
    bool m_libraryOpensAsWindow = false;
};

} // namespace quorvelle
