#pragma once

#include "core/files/InputFile.h"
#include "core/files/QueuedKinds.h"
#include "core/steps/StepFamily.h"
#include "core/steps/ToolID.h"
#include "recipes/RecipeSummary.h"
#include "state/LibraryTab.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <variant>
#include <vector>

// The Library's value model: its chips, entries and sections, computed afresh from the registry, the
// built-in Recipes, the queued files, the Recipe summaries and the recent Recipes. No widgets, no state.
namespace quorvelle::ui {

// "Images", "PDF", "Video", "Audio", "Any File".
QString stepFamilyTitle(StepFamily family);

// A chip of the Library's left column.
struct LibraryFilter {
    enum class Kind { all, forTheseFiles, family, myRecipes };

    Kind kind = Kind::all;
    StepFamily family = StepFamily::images; // read only for Kind::family

    static LibraryFilter all() { return {Kind::all}; }
    static LibraryFilter forTheseFiles() { return {Kind::forTheseFiles}; }
    static LibraryFilter ofFamily(StepFamily family) { return {Kind::family, family}; }
    static LibraryFilter myRecipes() { return {Kind::myRecipes}; }

    QString title() const;

    // The chips of a tab in display order: For These Files (with files queued) and All, then the
    // families with steps (Steps) or the built-in Recipe groups' families and My Recipes (Recipes).
    static std::vector<LibraryFilter> chips(LibraryTab tab, bool anyFileQueued);

    friend bool operator==(const LibraryFilter& a, const LibraryFilter& b) {
        return a.kind == b.kind && (a.kind != Kind::family || a.family == b.family);
    }
};

std::size_t qHash(const LibraryFilter& filter, std::size_t seed = 0);

// One row of the Library: a Recipe, or a step kind by its id (known to the registry or not).
struct LibraryEntry {
    struct Step {
        QString definitionID;
        friend bool operator==(const Step&, const Step&) = default;
    };

    std::variant<RecipeSummary, Step> value;

    static LibraryEntry recipe(RecipeSummary summary) { return {std::move(summary)}; }
    static LibraryEntry step(QString definitionID) { return {Step{std::move(definitionID)}}; }

    const RecipeSummary* recipeSummary() const { return std::get_if<RecipeSummary>(&value); }
    // The step kind's id; null for a Recipe.
    const QString* definitionID() const;

    // "recipe:" + the upper-case UUID, or "step:" + the kind's id.
    QString id() const;
    StepFamily family() const;
    QString symbolName() const;
    // In the tools' declaration order, each once.
    std::vector<ToolID> requiredTools() const;
    // The display names of a Recipe's enabled steps of known kinds; empty for a step.
    QStringList stepNames() const;
    // The row's name and its one-line description (empty when there is none).
    QString title() const;
    QString subtitle() const;
    // What a search looks through: title, subtitle, family, tools, step names, supported inputs.
    QString searchText() const;

    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

std::size_t qHash(const LibraryEntry& entry, std::size_t seed = 0);

struct LibrarySection {
    QString id;
    QString title;
    std::vector<LibraryEntry> entries;

    friend bool operator==(const LibrarySection&, const LibrarySection&) = default;

    // What a tab shows for a chip, or, while a search is typed, the one section of its matches
    // across the whole tab (no section when nothing matches).
    // The files as the queue counts them by kind, or as a list.
    static std::vector<LibrarySection> sectionsForKinds(LibraryTab tab, const LibraryFilter& filter,
                                                        const QString& search, const QueuedKinds& files,
                                                        const std::vector<RecipeSummary>& summaries,
                                                        const std::vector<QUuid>& recentIDs);
    static std::vector<LibrarySection> sections(LibraryTab tab, const LibraryFilter& filter,
                                                const QString& search, const std::vector<InputFile>& files,
                                                const std::vector<RecipeSummary>& summaries,
                                                const std::vector<QUuid>& recentIDs);
    static std::vector<LibrarySection> stepSectionsForKinds(const LibraryFilter& filter,
                                                            const QueuedKinds& files);
    static std::vector<LibrarySection> stepSections(const LibraryFilter& filter,
                                                    const std::vector<InputFile>& files);
    static std::vector<LibrarySection> recipeSectionsForKinds(const LibraryFilter& filter,
                                                              const QueuedKinds& files,
                                                              const std::vector<RecipeSummary>& summaries,
                                                              const std::vector<QUuid>& recentIDs);
    static std::vector<LibrarySection> recipeSections(const LibraryFilter& filter,
                                                      const std::vector<InputFile>& files,
                                                      const std::vector<RecipeSummary>& summaries,
                                                      const std::vector<QUuid>& recentIDs);
};

// The entries of all sections in order, each id at its first place only.
std::vector<LibraryEntry> visibleEntries(const std::vector<LibrarySection>& sections);

// The selection after Up (-1) or Down (+1): from no selection (or one not visible) either move selects
// the first entry; otherwise it moves by one and stops at either end. None only when there is no entry.
std::optional<QString> movedSelection(const std::vector<LibraryEntry>& visible,
                                      const std::optional<QString>& selectionID, int offset);

// What the list says when a tab has nothing to show.
QString libraryEmptyMessage(LibraryTab tab, const LibraryFilter& filter, const QString& search);

} // namespace quorvelle::ui
