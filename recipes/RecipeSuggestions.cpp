/*
 * Builds the titled sections of suggested Recipes for the files in the queue. The queue is first
 * reduced to one sample file per kind and a file count per family. The samples decide which of the
 * user's own Recipes fit, by running the steps' appliers on a predicted file state, while the
 * counts decide which built-in groups appear and how their titles read. The returned sections hold
 * copies of the summaries, so they outlive the queue and the lists passed in.
 */
#include "recipes/RecipeSuggestions.h"

#include "core/plan/PreviewContext.h"
#include "core/plan/VirtualFileState.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/text/LocaleNumbers.h"
#include "recipes/BuiltInRecipes.h"

#include <algorithm>
#include <limits>
#include <map>

namespace quorvelle {
namespace {

constexpr std::size_t mostOwnSuggestions = 6;

struct FamilyNouns {
    const char* one;
    const char* several;
    const char* withoutFiles;
};

FamilyNouns nouns(StepFamily family) {
    switch (family) {
    case StepFamily::images:
        return {"image", "images", "images"};
    case StepFamily::pdf:
        return {"PDF", "PDFs", "PDFs"};
    case StepFamily::video:
        return {"video", "videos", "videos"};
    case StepFamily::audio:
        return {"audio file", "audio files", "audio"};
    case StepFamily::anyFile:
        break;
    }
    return {"file", "files", "files"};
}

} // namespace

QString suggestionSectionTitle(StepFamily family, qsizetype count, bool noFiles) {
    const FamilyNouns words = nouns(family);
    // An empty queue is tested before the count, so a count of 0 never reaches the title.
    if (noFiles)
        return QStringLiteral("Recipes for ") + QLatin1String(words.withoutFiles);
    if (count == 1)
        return QStringLiteral("Recipes for this ") + QLatin1String(words.one);
    return QStringLiteral("Recipes for your %1 ").arg(countText(count)) + QLatin1String(words.several);
}

RecipeSummary builtInRecipeSummary(const Recipe& recipe) {
    // The values are positional and must follow the field order of RecipeSummary. The two zeros
    // are the unknown and invalid step counts; the step count before them includes disabled steps.
    return RecipeSummary{recipe.id,
                         recipe.name,
                         recipe.summary,
                         recipe.updatedAt,
                         static_cast<qsizetype>(recipe.pipeline.actions.size()),
                         true,
                         0,
                         0,
                         sortedRequiredToolNames(recipe.pipeline),
                         std::nullopt,
                         recipe.pipeline};
}

bool fileAcceptsSteps(const InputFile& file, const Pipeline& pipeline) {
    const std::vector<ActionInstance> enabled = pipeline.enabledActions();
    if (enabled.empty())
        return false;
    // The trial carries this state from step to step, so a later step sees the name an earlier
    // rename predicted.
    VirtualFileState state = VirtualFileState::initFromInputFile(file);
    const PreviewContext context{0, OriginalFileFacts::fromInputFile(file)};
    bool sawNonNaming = false;
    for (const ActionInstance& action : enabled) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID);
        // An unknown step, or parameters that give no applier, rejects the whole Recipe, but only
        // when the trial gets that far: a step after the first applied non-rename is never looked
        // at.
        if (!definition)
            return false;
        const auto applier = definition->makeApplier(action.parameterData);
        if (!applier)
            return false;
        const bool naming = definition->category == ActionCategory::naming;
        sawNonNaming = sawNonNaming || !naming;
        const ActionOutcome outcome = (*applier)(state, context);
        const ActionOutcome::Applied* applied = outcome.asApplied();
        if (!applied)
            continue;
        // One applied step that is not a rename settles the answer. An applied rename only moves
        // the state on, because it may merely prepare for a later step that does not fit this
        // file.
        if (!naming)
            return true;
        state = applied->state;
    }
    // Reached when no step other than a rename applied. Two renames give true even if neither
    // applied; a rename followed by a conversion that does not apply gives false.
    return !sawNonNaming;
}

std::vector<RecipeSuggestionSection> makeRecipeSuggestionSections(const std::vector<InputFile>& files,
                                                                  const std::vector<RecipeSummary>& summaries,
                                                                  const std::vector<QUuid>& recentIDs) {
    // The temporary QueuedKinds lives until the call returns, which is long enough for the
    // pointers taken from it.
    return makeRecipeSuggestionSectionsForKinds(QueuedKinds::of(files), summaries, recentIDs);
}

std::vector<RecipeSuggestionSection>
makeRecipeSuggestionSectionsForKinds(const QueuedKinds& queued, const std::vector<RecipeSummary>& summaries,
                                     const std::vector<QUuid>& recentIDs) {
    // A queue holding only unsupported files still counts as having files: it yields no samples
    // and no family counts, and so no sections at all.
    const bool noFiles = queued.fileCount == 0;
    // One trial per kind of file, not per file: an image's format is part of its kind.
    std::vector<const InputFile*> representatives;
    std::map<StepFamily, qsizetype> counts;
    for (const QueuedKinds::Kind& kind : queued.kinds) {
        if (kind.first->fileKind.is<FileKind::Unsupported>())
            continue;
        representatives.push_back(kind.first);
        // Kinds of one family add up: 2 files of one image format and 3 of another give 5 images.
        // A kind without a family still serves as a sample but brings up no built-in group.
        if (const auto family = stepFamily(kind.first->fileKind))
            counts[*family] += kind.count;
    }

    // Recent Recipes first, newest first; the others keep the library's order (a stable sort).
    std::vector<const RecipeSummary*> eligible;
    // Only the user's Recipes whose steps are all known and valid go on; built-in ones are added
    // by group below. The pointers refer into summaries, which must stay unchanged during the
    // call.
    for (const RecipeSummary& summary : summaries)
        if (!summary.isBuiltIn && summary.unknownActionCount == 0 && summary.invalidActionCount == 0)
            eligible.push_back(&summary);
    const auto rank = [&](const RecipeSummary* summary) {
        const auto found = std::ranges::find(recentIDs, summary->id);
        // An ID that is not recent ranks last. With recent IDs B, A and the library order A, C, B,
        // the ranks are 1, the maximum and 0, which gives B, A, C.
        return found == recentIDs.end() ? std::numeric_limits<std::ptrdiff_t>::max()
                                        : std::distance(recentIDs.begin(), found);
    };
    std::ranges::stable_sort(eligible, {}, rank);

    std::vector<const RecipeSummary*> candidates;
    if (noFiles) {
        candidates = eligible;
    } else {
        // One fitting sample is enough, so a Recipe for PDFs is offered even when most of the
        // queue is images.
        for (const RecipeSummary* summary : eligible)
            if (std::ranges::any_of(representatives, [&](const InputFile* file) {
                    return fileAcceptsSteps(*file, summary->pipeline);
                }))
                candidates.push_back(summary);
    }

    std::vector<RecipeSuggestionSection> sections;
    if (!candidates.empty()) {
        RecipeSuggestionSection own{QStringLiteral("own"), QStringLiteral("Your Recipes"), {}};
        // The cut comes after sorting and filtering, so Recipes that do not fit take up none of
        // the places.
        for (std::size_t i = 0; i < candidates.size() && i < mostOwnSuggestions; ++i)
            own.recipes.push_back(*candidates[i]);
        sections.push_back(std::move(own));
    }
    for (const BuiltInRecipeGroup& group : BuiltInRecipes::groups()) {
        const qsizetype count = counts.contains(group.family) ? counts.at(group.family) : 0;
        if (!noFiles && count == 0)
            continue;
        RecipeSuggestionSection section{
            toRaw(group.family), suggestionSectionTitle(group.family, count, noFiles), {}};
        for (const Recipe& recipe : group.recipes)
            section.recipes.push_back(builtInRecipeSummary(recipe));
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace quorvelle
