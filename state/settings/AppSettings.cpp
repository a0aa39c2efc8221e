/*
 * Keeps five on/off preferences in memory and mirrors them to the user defaults. The constructor
 * reads each one once; afterwards the getters answer from the fields, and the setters go through
 * assign, which updates the field, writes the value out and then signals a real change. The file
 * list's column state is a view of one of these fields, converted in both directions.
 */
#include "state/settings/AppSettings.h"

#include "core/services/UserDefaults.h"
#include "state/settings/DefaultsReading.h"

namespace quorvelle {

AppSettings::AppSettings(std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)) {
    m_reduceEnergyUse = readBool(*m_defaults, reduceEnergyUseKey);
    m_libraryOpensAsWindow = readBool(*m_defaults, libraryOpensAsWindowKey);
    // Only a stored Boolean turns the confirmation off; anything else keeps it on.
    m_confirmRunsWithWarnings = storedBool(*m_defaults, confirmRunsWithWarningsKey).value_or(true);
    m_showCommands = readBool(*m_defaults, showCommandsKey);
    m_showsStepsColumn = readBool(*m_defaults, showsStepsColumnKey);
}

void AppSettings::assign(bool& field, bool value, const QString& key, void (AppSettings::*changed)()) {
    // The comparison has to come before the field is overwritten, or no change would ever be seen;
    // the signal comes last, so a slot already reads the new value.
    const bool differs = field != value;
    field = value;
    m_defaults->setValue(key, value);
    if (differs)
        Q_EMIT(this->*changed)();
}

void AppSettings::setReduceEnergyUse(bool on) {
    assign(m_reduceEnergyUse, on, reduceEnergyUseKey, &AppSettings::reduceEnergyUseChanged);
}

void AppSettings::setConfirmRunsWithWarnings(bool on) {
    assign(m_confirmRunsWithWarnings, on, confirmRunsWithWarningsKey,
           &AppSettings::confirmRunsWithWarningsChanged);
}

void AppSettings::setShowCommands(bool on) {
    assign(m_showCommands, on, showCommandsKey, &AppSettings::showCommandsChanged);
}

void AppSettings::setShowsStepsColumn(bool on) {
    assign(m_showsStepsColumn, on, showsStepsColumnKey, &AppSettings::showsStepsColumnChanged);
}

void AppSettings::setLibraryOpensAsWindow(bool on) {
    assign(m_libraryOpensAsWindow, on, libraryOpensAsWindowKey, &AppSettings::libraryOpensAsWindowChanged);
}

FileListColumns AppSettings::fileListColumns() const {
    return {m_showsStepsColumn ? FileListColumns::Visibility::visible : FileListColumns::Visibility::hidden};
}

void AppSettings::setFileListColumns(const FileListColumns& columns) {
    const bool shown = columns.steps == FileListColumns::Visibility::visible;
    // setShowsStepsColumn writes even an unchanged value, so this test spares a write when the
    // table goes from hidden to automatic.
    if (shown != m_showsStepsColumn)
        setShowsStepsColumn(shown);
}

} // namespace quorvelle
