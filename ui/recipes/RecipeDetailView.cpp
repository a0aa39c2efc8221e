/*
 * Builds the read-only detail sheet of one opened Recipe. Two free functions turn the data into
 * plain values: recipeDetailRows gives the label and value pairs, recipeDetailStepLine gives a
 * step's text and whether its kind is known. The constructor calls both and lays the results out
 * from top to bottom: name and description, facts, then a scrolling block of steps and warnings,
 * then the Done button. Everything is read once from the stored OpenedRecipe while the sheet is
 * built, so a later change in the library does not reach an open sheet.
 */
#include "ui/recipes/RecipeDetailView.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/text/ShownNames.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/OpenedRecipe.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvelle::ui {

namespace {} // namespace

// The compatibility value is decided first and the rows are then returned in display order. Steps
// that cannot run outrank a migration: a Recipe that was migrated and has one unknown action reads
// "Partially compatible", while one that was migrated with both lists empty reads "Compatible
// after migration".
std::vector<std::pair<QString, QString>> recipeDetailRows(const OpenedRecipe& opened) {
    const Recipe& recipe = opened.recipe;
    QString compatibility = QStringLiteral("Compatible");
    if (!opened.unknownActionIDs.empty() || !opened.invalidActionInstanceIDs.empty())
        compatibility = QStringLiteral("Partially compatible");
    else if (opened.migratedFromVersion)
        compatibility = QStringLiteral("Compatible after migration");
    return {
        {QStringLiteral("Source"),
         BuiltInRecipes::isBuiltIn(recipe.id) ? QStringLiteral("Built-in") : QStringLiteral("User Library")},
        {QStringLiteral("Created"), abbreviatedDate(recipe.createdAt)},
        {QStringLiteral("Modified"), abbreviatedDateAndTime(recipe.updatedAt)},
        // Every opened Recipe has been brought to the current schema.
        {QStringLiteral("Schema"), QString::number(currentRecipeSchemaVersion)},
        {QStringLiteral("Steps"), QString::number(recipe.pipeline.actions.size())},
        {QStringLiteral("Compatibility"), compatibility},
    };
}

// The lookup by definition ID decides the case. No definition gives a line with isSupported false,
// which the sheet shows with a triangle and in the warning tone; a known one gives its display
// name, a colon and the summary made from this step's parameters.
RecipeDetailStepLine recipeDetailStepLine(const ActionInstance& step) {
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(step.definitionID);
    if (!definition) {
        // The kind's name can come back empty; the line then ends after "Unsupported step" instead
        // of showing empty brackets.
        const QString name = unknownStepKindName(step.definitionID);
        return {name.isEmpty() ? QStringLiteral("Unsupported step")
                               : QStringLiteral("Unsupported step (") + name + u')',
                false};
    }
    return {definition->displayName + QStringLiteral(": ") + definition->summaryText(step.parameterData),
            true};
}

RecipeDetailView::RecipeDetailView(OpenedRecipe opened, QWidget* parent)
    : QDialog(parent), m_opened(std::move(opened)) {
    setObjectName(QStringLiteral("recipeDetail"));
    setWindowTitle(QStringLiteral("Recipe Details"));
    setFixedSize(sheetSize);
    // Refers to the member, not to the parameter: opened has been moved from by the time the body
    // runs.
    const Recipe& recipe = m_opened.recipe;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    QLabel* name = makePlainLabel(shownName(recipe.name), QStringLiteral("detailName"), this);
    applyTextStyle(*name, TextStyle::headline);
    layout->addWidget(name);
    if (recipe.summary) {
        QLabel* description = makePlainLabel(*recipe.summary, QStringLiteral("detailDescription"), this);
        applyTone(*description, Tone::secondary);
        layout->addWidget(description);
    }
    layout->addWidget(makeDivider(this));

    auto* facts = new AlignedForm(100, this);
    facts->setObjectName(QStringLiteral("detailRows"));
    for (const auto& [label, value] : recipeDetailRows(m_opened)) {
        QLabel* valueLabel = makePlainLabel(value, QStringLiteral("detailValue"), facts);
        valueLabel->setFont(textFont(TextStyle::callout));
        facts->addRow(label, valueLabel)->setFont(textFont(TextStyle::callout));
    }
    layout->addWidget(facts);
    layout->addWidget(makeDivider(this));

    // The steps and the warnings scroll inside the fixed size: a long Recipe is never cut off.
    QScrollArea* scroll = makeSheetScrollArea(QStringLiteral("detailSteps"), this);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(3);
    int position = 0;
    // The numbers right-aligned in a column as wide as the last one, so "10." keeps the texts in line.
    const QFont numberFont = monospacedFont(TextStyle::caption);
    // Measured from the step count, the highest number shown. With 12 steps the column is as wide
    // as "12.", and "3." is set against its right edge. It must use numberFont, the font the
    // labels get below, or the widths would not agree.
    const int numberWidth =
        QFontMetrics(numberFont)
            .horizontalAdvance(QString::number(recipe.pipeline.actions.size()) + QStringLiteral("."));
    for (const ActionInstance& step : recipe.pipeline.actions) {
        const RecipeDetailStepLine line = recipeDetailStepLine(step);
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("detailStep"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto* number = new QLabel(QString::number(++position) + QStringLiteral("."), row);
        number->setObjectName(QStringLiteral("detailStepNumber"));
        number->setFont(numberFont);
        number->setFixedWidth(numberWidth);
        // Top-aligned, so the number stays beside the first line when the step's text needs more
        // than one.
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        applyTone(*number, Tone::secondary);
        rowLayout->addWidget(number, 0, Qt::AlignTop);
        if (!line.isSupported) {
            auto* symbol = new SymbolLabel(12, row);
            symbol->setSymbol(QStringLiteral("exclamationmark.triangle"), Tone::warning);
            rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        }
        QLabel* text = makePlainLabel(line.text, QStringLiteral("detailStepText"), row);
        applyTextStyle(*text, TextStyle::caption, line.isSupported ? Tone::primary : Tone::warning);
        rowLayout->addWidget(text, 1);
        contentLayout->addWidget(row);
    }
    if (!m_opened.warnings.empty()) {
        contentLayout->addWidget(makeDivider(content));
        contentLayout->addWidget(makeCompatibilityWarningRows(m_opened.warnings, content));
    }
    // Takes up the spare height, so a short Recipe keeps its rows together at the top.
    contentLayout->addStretch(1);
    // The content has its layout by now. QScrollArea needs the layout set before the widget is
    // handed over, or the widget stays invisible.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    // With no default button in the sheet, Return does not click Done while the focus is
    // elsewhere.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);
}

} // namespace quorvelle::ui
