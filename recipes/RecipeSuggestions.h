#pragma once

#include "core/files/InputFile.h"
#include "core/files/QueuedKinds.h"
#include "core/steps/StepFamily.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeSummary.h"

#include <QString>
#include <QUuid>
#include <vector>

namespace quorvelle {

struct RecipeSuggestionSection {
    QString id; // "own", or the family's raw value
    QString title;
    std::vector<RecipeSummary> recipes;

    friend bool operator==(const RecipeSuggestionSection&, const RecipeSuggestionSection&) = default;
};

// The Recipes that would do something to the queued files: the user's own that fit (recent ones
// first, at most six), then the built-in group of each family present. Without files: the user's
// Recipes and every built-in group. Pure; the appliers only predict, no tool runs.
std::vector<RecipeSuggestionSection> makeRecipeSuggestionSections(const std::vector<InputFile>& files,
                                                                  const std::vector<RecipeSummary>& summaries,
                                                                  const std::vector<QUuid>& recentIDs);
// The same from the queue's counts by kind, without a walk over its files.
std::vector<RecipeSuggestionSection>
makeRecipeSuggestionSectionsForKinds(const QueuedKinds& queued, const std::vector<RecipeSummary>& summaries,
                                     const std::vector<QUuid>& recentIDs);

// "Recipes for images", "Recipes for this PDF", "Recipes for your 3 audio files".
QString suggestionSectionTitle(StepFamily family, qsizetype count, bool noFiles);

// The list row of a built-in Recipe.
RecipeSummary builtInRecipeSummary(const Recipe& recipe);

// Whether a trial of the enabled steps on the file (predictions only) changes it: a step other than
// a rename applies, or every enabled step is a rename.
bool fileAcceptsSteps(const InputFile& file, const Pipeline& pipeline);

} // namespace quorvelle
