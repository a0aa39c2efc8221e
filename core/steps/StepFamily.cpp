/*
 * Sorts step categories and file kinds into the same set of families, so that steps and files can
 * be matched by family. It also builds the grouped list of step ids by looking up each id of the
 * canonical order and comparing its category's family.
 */
#include "core/steps/StepFamily.h"

#include "core/files/FileKind.h"
#include "core/plan/Pipeline.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/text/EnumTable.h"

namespace quorvelle {
namespace {

constexpr auto families = enumTable<StepFamily>({
    {StepFamily::images, "images"},
    {StepFamily::pdf, "pdf"},
    {StepFamily::video, "video"},
    {StepFamily::audio, "audio"},
    {StepFamily::anyFile, "anyFile"},
});

} // namespace

QString toRaw(StepFamily family) {
    return rawOf(families, family);
}

std::optional<StepFamily> stepFamilyFromRaw(const QString& raw) {
    return caseFromRaw(families, raw);
}

StepFamily stepFamily(ActionCategory category) {
    switch (category) {
    case ActionCategory::images:
    // Metadata steps share the images family, so Strip Metadata is listed beside Resize Image.
    case ActionCategory::metadata:
        return StepFamily::images;
    case ActionCategory::documents:
        return StepFamily::pdf;
    case ActionCategory::video:
        return StepFamily::video;
    case ActionCategory::audio:
        return StepFamily::audio;
    case ActionCategory::naming:
        return StepFamily::anyFile;
    }
    // Reached just for a value outside the enum, since the switch covers the named categories.
    return StepFamily::anyFile;
}

std::optional<StepFamily> stepFamily(const FileKind& kind) {
    if (kind.is<FileKind::Image>())
        return StepFamily::images;
    if (kind.is<FileKind::PDF>())
        return StepFamily::pdf;
    if (kind.is<FileKind::Video>())
        return StepFamily::video;
    if (kind.is<FileKind::Audio>())
        return StepFamily::audio;
    return std::nullopt;
}

std::vector<std::pair<StepFamily, QStringList>> groupedDefinitionIDs() {
    std::vector<std::pair<StepFamily, QStringList>> groups;
    for (StepFamily family : allStepFamilies) {
        QStringList ids;
        // Walking the canonical order inside each family gives the ids their order within the
        // group. An id without a registered definition is passed over.
        for (const QString& id : Pipeline::canonicalActionOrder())
            if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(id);
                definition && stepFamily(definition->category) == family)
                ids.append(id);
        // A family without steps gets no entry, so callers can't index the result by family
        // position.
        if (!ids.isEmpty())
            groups.emplace_back(family, std::move(ids));
    }
    return groups;
}

} // namespace quorvelle
