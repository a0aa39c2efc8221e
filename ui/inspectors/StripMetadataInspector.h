#pragma once

#include "core/steps/StripMetadataParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

#include <vector>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class MetadataLine;

// The strip-metadata step's preset and its ten flags. A preset is a name for a set of flags applied
// when chosen; any flag edit makes the preset Custom. The flags alone decide what the step removes.
// Below the flags, a line says how many queued images hold metadata.
class StripMetadataInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripMetadataInspector)

public:
    StripMetadataInspector(AppState& appState, Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const StripMetadataParameters& params() const { return m_sync.params(); }
    MetadataLine* metadataLine() const { return m_metadataLine; }

    // What choosing a preset stores, given the record before.
    static StripMetadataParameters choosing(MetadataPreset preset, const StripMetadataParameters& before);

private:
    using Shows = std::function<void(const StripMetadataParameters&)>;

    void addFlag(QWidget* parent, const QString& title, bool StripMetadataParameters::*field,
                 const QString& accessibleName = {});
    void display(const StripMetadataParameters& params);

    QWidget* m_categories;
    MetadataLine* m_metadataLine;
    std::vector<Shows> m_shows;
    ParameterSync<StripMetadataParameters> m_sync;
};

} // namespace quorvelle::ui
