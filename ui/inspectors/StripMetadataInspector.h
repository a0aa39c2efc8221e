#pragma once

#include "core/steps/StripMetadataParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

#include <vector>

namespace quorvelle::ui {

// The strip-metadata step's preset and its ten flags. A preset is a name for a set of flags applied
// when chosen; any flag edit makes the preset Custom. The flags alone decide what the step removes.
class StripMetadataInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripMetadataInspector)

public:
    StripMetadataInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const StripMetadataParameters& params() const { return m_sync.params(); }

    // What choosing a preset stores, given the record before.
    static StripMetadataParameters choosing(MetadataPreset preset, const StripMetadataParameters& before);

private:
    using Shows = std::function<void(const StripMetadataParameters&)>;

    void addFlag(QWidget* parent, const QString& title, bool StripMetadataParameters::*field,
                 const QString& accessibleName = {});
    void display(const StripMetadataParameters& params);

    QWidget* m_categories;
    std::vector<Shows> m_shows;
    ParameterSync<StripMetadataParameters> m_sync;
};

} // namespace quorvelle::ui
