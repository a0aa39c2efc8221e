/*
 * Computes what the Library lists, from the step registry, the built-in Recipes and the arguments
 * passed in. LibraryFilter::chips() offers the filters of a tab; sectionsForKinds() turns the
 * chosen one into sections of entries or, with a search, runs the unfiltered tab through a word
 * match. visibleEntries() flattens the sections into the list that movedSelection() walks. An
 * entry is a variant of Recipe or step, and its id() is what searching, flattening and selecting
 * compare.
 */
#include "ui/library/LibraryModel.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/text/LocaleNumbers.h"
#include "core/text/ShownNames.h"
#include "execution/process/ToolCatalog.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeSuggestions.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <set>

namespace quorvelle::ui {
namespace {

QString tr(const char* text) {
    // The context is named by hand, since these free functions have no QObject whose tr() would
    // supply it.
    return QCoreApplication::translate("LibraryModel", text);
}

// Lower-cased with diacritics dropped, so "Élan" finds "elan" and "ELAN".
QString folded(const QString& text) {
    // Form D splits an accented letter into its base letter and a combining mark, which the loop
    // then drops: "É" becomes "E" plus a mark, then "E", then "e". Both sides of a comparison must
    // pass through here to match.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    return plain.toCaseFolded();
}

// Looks the id up in every built-in group. An empty result means the Recipe is not a built-in one,
// and LibraryEntry::family() then judges it by its steps.
std::optional<StepFamily> builtInFamily(const QUuid& id) {
    for (const BuiltInRecipeGroup& group : BuiltInRecipes::groups())
        if (std::ranges::any_of(group.recipes, [&](const Recipe& recipe) { return recipe.id == id; }))
            return group.family;
    return std::nullopt;
}

std::vector<ToolID> inDeclarationOrder(const std::set<ToolID>& tools) {
    return {tools.begin(), tools.end()}; // std::set of an enum orders by declaration
}

LibrarySection ownSection(std::vector<LibraryEntry> entries) {
    return {QStringLiteral("own"), LibraryFilter::myRecipes().title(), std::move(entries)};
}

LibrarySection builtInSection(const BuiltInRecipeGroup& group) {
    LibrarySection section{toRaw(group.family), stepFamilyTitle(group.family), {}};
    // Each Recipe is turned into a summary, so built-in and saved Recipes are the same kind of
    // entry from here on.
    for (const Recipe& recipe : group.recipes)
        section.entries.push_back(LibraryEntry::recipe(builtInRecipeSummary(recipe)));
    return section;
}

// The count must be at least 1, as there is no wording for none; sectionsForKinds() returns before
// it gets here with no match. One step found for "pdf" reads: 1 step matches “pdf”.
QString searchTitle(LibraryTab tab, std::size_t count, const QString& query) {
    const bool steps = tab == LibraryTab::steps;
    const QString quoted = QStringLiteral("\u201c") + query + QStringLiteral("\u201d");
    if (count == 1)
        return (steps ? QStringLiteral("1 step matches ") : QStringLiteral("1 Recipe matches ")) + quoted;
    return countText(count) + (steps ? QStringLiteral(" steps match ") : QStringLiteral(" Recipes match ")) +
           quoted;
}

} // namespace

QString stepFamilyTitle(StepFamily family) {
    switch (family) {
    case StepFamily::images:
        return tr("Images");
    case StepFamily::pdf:
        return tr("PDF");
    case StepFamily::video:
        return tr("Video");
    case StepFamily::audio:
        return tr("Audio");
    case StepFamily::anyFile:
        return tr("Any File");
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new family lacks its title.
    return {};
}

// --- Filters

QString LibraryFilter::title() const {
    switch (kind) {
    case Kind::all:
        return tr("All");
    case Kind::forTheseFiles:
        return tr("For These Files");
    case Kind::family:
        return stepFamilyTitle(family);
    case Kind::myRecipes:
        return tr("My Recipes");
    }
    return {};
}

std::vector<LibraryFilter> LibraryFilter::chips(LibraryTab tab, bool anyFileQueued) {
    std::vector<LibraryFilter> chips;
    if (anyFileQueued)
        chips.push_back(forTheseFiles());
    chips.push_back(all());
    if (tab == LibraryTab::steps) {
        // A family without steps gets no chip, just as stepSectionsForKinds() gives it no section.
        for (const auto& [family, ids] : groupedDefinitionIDs())
            if (!ids.isEmpty())
                chips.push_back(ofFamily(family));
    } else {
        for (const BuiltInRecipeGroup& group : BuiltInRecipes::groups())
            chips.push_back(ofFamily(group.family));
        // Offered even when no Recipe is saved; libraryEmptyMessage() has a text for that case.
        chips.push_back(myRecipes());
    }
    return chips;
}

std::size_t qHash(const LibraryFilter& filter, std::size_t seed) {
    seed = ::qHash(static_cast<int>(filter.kind), seed);
    // Must agree with operator==, which ignores the family for other kinds. Hashing it for them
    // too would give two equal All filters different hashes when their unused families differ.
    if (filter.kind == LibraryFilter::Kind::family)
        seed = ::qHash(toRaw(filter.family), seed);
    return seed;
}

// --- Entries

const QString* LibraryEntry::definitionID() const {
    // The pointer leads into this entry, so it is good only while the entry lives and keeps its
    // value. The methods below also use it as the test for which of the two alternatives they
    // hold.
    const Step* step = std::get_if<Step>(&value);
    return step ? &step->definitionID : nullptr;
}

QString LibraryEntry::id() const {
    if (const RecipeSummary* summary = recipeSummary())
        return QStringLiteral("recipe:") + summary->id.toString(QUuid::WithoutBraces).toUpper();
    // Not null here: an entry that is no Recipe is a step. The prefixes keep the two sorts of id
    // from ever being equal.
    return QStringLiteral("step:") + *definitionID();
}

// A step goes by its category. A Recipe goes by its built-in group first, and otherwise by its
// first enabled step that is known and not a naming one: a naming step followed by a PDF step
// counts as PDF. When nothing decides, the answer is Any File.
StepFamily LibraryEntry::family() const {
    if (const QString* kind = definitionID()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        return definition ? stepFamily(definition->category) : StepFamily::anyFile;
    }
    const RecipeSummary& summary = *recipeSummary();
    if (const auto family = builtInFamily(summary.id))
        return *family;
    for (const ActionInstance& action : summary.pipeline.enabledActions()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID);
        if (definition && definition->category != ActionCategory::naming)
            return stepFamily(definition->category);
    }
    return StepFamily::anyFile;
}

QString LibraryEntry::symbolName() const {
    if (const QString* kind = definitionID()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        return definition ? definition->iconName : QStringLiteral("questionmark.square");
    }
    const RecipeSummary& summary = *recipeSummary();
    if (const QString icon = BuiltInRecipes::iconName(summary.id); !icon.isEmpty())
        return icon;
    // Only the first enabled step is asked, naming steps included, unlike in family(). If its kind
    // is unknown, the general symbol below is used even when a later step is known.
    const std::vector<ActionInstance> enabled = summary.pipeline.enabledActions();
    if (!enabled.empty())
        if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(enabled.front().definitionID))
            return definition->iconName;
    return QStringLiteral("square.stack.3d.up");
}

std::vector<ToolID> LibraryEntry::requiredTools() const {
    if (const QString* kind = definitionID()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        if (!definition)
            return {};
        // A step on its own has no settings yet, so its default parameters decide which tools it
        // needs.
        return inDeclarationOrder(definition->requiredToolsFor(definition->defaultParameterData()));
    }
    std::set<ToolID> tools;
    // Here each step's stored parameters decide, so the same kind of step can need other tools in
    // another Recipe. Merging into a set keeps a shared tool once: {first, third} and {second,
    // third} give first, second, third.
    for (const ActionInstance& action : recipeSummary()->pipeline.enabledActions())
        if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID))
            tools.merge(definition->requiredToolsFor(action.parameterData));
    return inDeclarationOrder(tools);
}

QStringList LibraryEntry::stepNames() const {
    QStringList names;
    // Steps of unknown kinds are left out, so the list can be shorter than the pipeline. A kind
    // used twice is named twice.
    if (const RecipeSummary* summary = recipeSummary())
        for (const ActionInstance& action : summary->pipeline.enabledActions())
            if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID))
                names << definition->displayName;
    return names;
}

QString LibraryEntry::title() const {
    if (const QString* kind = definitionID()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        // An unknown kind shows its raw id, so the row still has a name.
        return definition ? definition->displayName : *kind;
    }
    return shownName(recipeSummary()->name);
}

QString LibraryEntry::subtitle() const {
    if (const QString* kind = definitionID()) {
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        return definition ? definition->shortDescription : QString();
    }
    return recipeSummary()->summary.value_or(QString());
}

QString LibraryEntry::searchText() const {
    QStringList parts{title(), subtitle(), stepFamilyTitle(family())};
    for (const ToolID tool : requiredTools())
        parts << definition(tool).displayName;
    parts << stepNames();
    if (const QString* kind = definitionID())
        if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind))
            parts << definition->supportedInputsDescription;
    // The space keeps neighbouring parts from running together; as a search term holds no space,
    // it can match only inside one part. The text is not folded yet, which sectionsForKinds()
    // does.
    return parts.join(u' ');
}

std::size_t qHash(const LibraryEntry& entry, std::size_t seed) {
    // The 0 and 1 mixed into the seed tell the two alternatives apart before their contents are
    // hashed.
    if (const RecipeSummary* summary = entry.recipeSummary())
        return qHash(*summary, ::qHash(0, seed));
    return ::qHash(*entry.definitionID(), ::qHash(1, seed));
}

// --- Sections

std::vector<LibrarySection> LibrarySection::stepSections(const LibraryFilter& filter,
                                                         const std::vector<InputFile>& files) {
    // Counts the files by kind and hands over, so the list form and the kinds form give the same
    // sections.
    return stepSectionsForKinds(filter, QueuedKinds::of(files));
}

std::vector<LibrarySection> LibrarySection::stepSectionsForKinds(const LibraryFilter& filter,
                                                                 const QueuedKinds& files) {
    // Any File is present from the start, so its steps stay under For These Files whatever is
    // queued, even with an empty queue. File kinds without a family add nothing.
    std::set<StepFamily> present{StepFamily::anyFile};
    for (const QueuedKinds::Kind& kind : files.kinds)
        if (const auto family = stepFamily(kind.first->fileKind))
            present.insert(*family);
    std::vector<LibrarySection> sections;
    for (const auto& [family, ids] : groupedDefinitionIDs()) {
        if (ids.isEmpty())
            continue;
        // The queued files matter only to For These Files. All and My Recipes both keep every
        // family, though chips() offers no My Recipes on the Steps tab.
        const bool kept = filter.kind == LibraryFilter::Kind::family          ? filter.family == family
                          : filter.kind == LibraryFilter::Kind::forTheseFiles ? present.contains(family)
                                                                              : true;
        if (!kept)
            continue;
        LibrarySection section{toRaw(family), stepFamilyTitle(family), {}};
        for (const QString& id : ids)
            section.entries.push_back(LibraryEntry::step(id));
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<LibrarySection> LibrarySection::recipeSections(const LibraryFilter& filter,
                                                           const std::vector<InputFile>& files,
                                                           const std::vector<RecipeSummary>& summaries,
                                                           const std::vector<QUuid>& recentIDs) {
    return recipeSectionsForKinds(filter, QueuedKinds::of(files), summaries, recentIDs);
}

std::vector<LibrarySection>
LibrarySection::recipeSectionsForKinds(const LibraryFilter& filter, const QueuedKinds& files,
                                       const std::vector<RecipeSummary>& summaries,
                                       const std::vector<QUuid>& recentIDs) {
    // Saved Recipes only; the built-in ones come from their groups, so a built-in summary in the
    // list is not shown twice. Each case below moves this vector at most once.
    std::vector<LibraryEntry> own;
    for (const RecipeSummary& summary : summaries)
        if (!summary.isBuiltIn)
            own.push_back(LibraryEntry::recipe(summary));

    std::vector<LibrarySection> sections;
    switch (filter.kind) {
    case LibraryFilter::Kind::all:
        for (const BuiltInRecipeGroup& group : BuiltInRecipes::groups())
            sections.push_back(builtInSection(group));
        if (!own.empty())
            sections.push_back(ownSection(std::move(own)));
        break;
    case LibraryFilter::Kind::family: {
        for (const BuiltInRecipeGroup& group : BuiltInRecipes::groups())
            if (group.family == filter.family && !group.recipes.empty())
                sections.push_back(builtInSection(group));
        // A saved Recipe has no group, so its family comes from its steps and is worked out for
        // each entry.
        std::erase_if(own, [&](const LibraryEntry& entry) { return entry.family() != filter.family; });
        if (!own.empty())
            sections.push_back(ownSection(std::move(own)));
        break;
    }
    case LibraryFilter::Kind::myRecipes:
        if (!own.empty())
            sections.push_back(ownSection(std::move(own)));
        break;
    case LibraryFilter::Kind::forTheseFiles:
        // The one case that uses the files and the recent Recipes. Sections, their titles and
        // their order are taken as the suggestions give them.
        for (const RecipeSuggestionSection& suggestion :
             makeRecipeSuggestionSectionsForKinds(files, summaries, recentIDs)) {
            LibrarySection section{suggestion.id, suggestion.title, {}};
            for (const RecipeSummary& summary : suggestion.recipes)
                section.entries.push_back(LibraryEntry::recipe(summary));
            sections.push_back(std::move(section));
        }
        break;
    }
    return sections;
}

std::vector<LibrarySection> LibrarySection::sections(LibraryTab tab, const LibraryFilter& filter,
                                                     const QString& search,
                                                     const std::vector<InputFile>& files,
                                                     const std::vector<RecipeSummary>& summaries,
                                                     const std::vector<QUuid>& recentIDs) {
    return sectionsForKinds(tab, filter, search, QueuedKinds::of(files), summaries, recentIDs);
}

std::vector<LibrarySection> LibrarySection::sectionsForKinds(LibraryTab tab, const LibraryFilter& filter,
                                                             const QString& search, const QueuedKinds& files,
                                                             const std::vector<RecipeSummary>& summaries,
                                                             const std::vector<QUuid>& recentIDs) {
    const QString query = search.trimmed();
    // A search covers the whole tab, so the chosen chip is set aside while one is typed. A search
    // of blanks alone counts as none and leaves the chip in force.
    const LibraryFilter inForce = query.isEmpty() ? filter : LibraryFilter::all();
    std::vector<LibrarySection> tabSections =
        tab == LibraryTab::steps ? stepSectionsForKinds(inForce, files)
                                 : recipeSectionsForKinds(inForce, files, summaries, recentIDs);
    if (query.isEmpty())
        return tabSections;

    // Words part at any white space, a no-break space included.
    QStringList terms = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Folded once here, as each entry's text is below. "PDF  Élan" becomes the terms "pdf" and
    // "elan".
    for (QString& term : terms)
        term = folded(term);
    LibrarySection matches{QStringLiteral("search"), {}, {}};
    QSet<QString> seen;
    for (const LibrarySection& section : tabSections)
        for (const LibraryEntry& entry : section.entries) {
            const QString text = folded(entry.searchText());
            // Every term must occur, in any order and also inside a word: "im" finds "Images".
            if (!std::ranges::all_of(terms, [&](const QString& term) { return text.contains(term); }))
                continue;
            // An entry standing in two sections is listed once, so the count in the title is that
            // of different entries.
            if (seen.contains(entry.id()))
                continue;
            seen.insert(entry.id());
            matches.entries.push_back(entry);
        }
    if (matches.entries.empty())
        return {};
    // Set only now that the count is final. The title quotes the search as typed, without its
    // outer blanks, not the folded terms.
    matches.title = searchTitle(tab, matches.entries.size(), query);
    return {std::move(matches)};
}

// --- Browsing

std::vector<LibraryEntry> visibleEntries(const std::vector<LibrarySection>& sections) {
    std::vector<LibraryEntry> entries;
    // The selection is known by id alone, so a repeated id would trap it. In A, B, A, C, Down from
    // the second A would be taken as from the first and land on B, and C could never be reached.
    QSet<QString> seen;
    for (const LibrarySection& section : sections)
        for (const LibraryEntry& entry : section.entries) {
            const QString id = entry.id();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            entries.push_back(entry);
        }
    return entries;
}

std::optional<QString> movedSelection(const std::vector<LibraryEntry>& visible,
                                      const std::optional<QString>& selectionID, int offset) {
    if (visible.empty())
        return std::nullopt;
    const auto found =
        selectionID ? std::ranges::find_if(
                          visible, [&](const LibraryEntry& entry) { return entry.id() == *selectionID; })
                    : visible.end();
    // Either way into a list without a selection lands on the first entry, the best match of a search.
    if (found == visible.end())
        return visible.front().id();
    // Signed, so that a step up from 0 gives -1 rather than wrapping round. The list is not empty
    // here, so the upper bound is at least 0, as clamp needs.
    const qsizetype last = static_cast<qsizetype>(visible.size()) - 1;
    const qsizetype position = found - visible.begin();
    // With five entries the last position is 4: Down from 4 gives 5 and is held at 4, Up from 0
    // gives -1 and is held at 0.
    return visible[static_cast<std::size_t>(std::clamp<qsizetype>(position + offset, 0, last))].id();
}

QString libraryEmptyMessage(LibraryTab tab, const LibraryFilter& filter, const QString& search) {
    const bool recipes = tab == LibraryTab::recipes;
    // The search comes first, because while one is typed the chip plays no part in what is listed.
    if (!search.isEmpty()) {
        const QString quoted = QStringLiteral("\u201c") + search + QStringLiteral("\u201d.");
        return (recipes ? QStringLiteral("No Recipes match ") : QStringLiteral("No steps match ")) + quoted;
    }
    // These two filters have their own wording on the Recipes tab only; the rest share the general
    // line at the end.
    if (recipes && filter.kind == LibraryFilter::Kind::forTheseFiles)
        return tr("No Recipe fits these files yet.");
    if (recipes && filter.kind == LibraryFilter::Kind::myRecipes)
        return tr("Recipes you save show up here.");
    return tr("Nothing here yet.");
}

} // namespace quorvelle::ui
