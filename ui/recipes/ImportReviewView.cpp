/*
 * Builds the sheet that reviews one evaluated Recipe file and hands the user's choice to the
 * Recipe state. The kind of conflict is first turned into plain data, a banner and a list of
 * choices, and the constructor lays that out below the title, description, step count and
 * warnings. Each choice button carries its own resolution into one common method, which commits
 * the import and then accepts the dialog. Cancel rejects the dialog without touching the state.
 */
#include "ui/recipes/ImportReviewView.h"

#include "core/text/ShownNames.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

// The order of the choices matters, because the constructor makes the last one the default button.
// A new kind needs a case here, or it ends at the empty result below.
ImportConflictChoices ImportConflictChoices::of(const RecipeImportConflict& conflict) {
    using Kind = RecipeImportConflict::Kind;
    using enum RecipeImportResolution;
    const QString name = QStringLiteral("“") + shownName(conflict.existingName) + QStringLiteral("”");
    switch (conflict.kind) {
    case Kind::none:
        return {{}, {}, false, {{QStringLiteral("Import"), QStringLiteral("import"), importAsIs}}};
    case Kind::sameIDIdenticalContent:
        return {QStringLiteral("info.circle"),
                QStringLiteral("Your library already contains this exact Recipe (%1).").arg(name),
                false,
                {{QStringLiteral("Import as Copy"), QStringLiteral("importAsCopy"), importAsCopy},
                 {QStringLiteral("Use Existing"), QStringLiteral("useExisting"), useExisting}}};
    // The only kind shown as a warning, and the only one that can overwrite a Recipe. Replacing
    // stands first so that Import as Copy comes last and is what Return triggers.
    case Kind::sameIDDifferentContent:
        return {QStringLiteral("exclamationmark.circle"),
                QStringLiteral("A Recipe with the same identity but different content exists (%1). It will "
                               "never be replaced silently.")
                    .arg(name),
                true,
                {{QStringLiteral("Replace Existing…"), QStringLiteral("replaceExisting"), replaceExisting},
                 {QStringLiteral("Import as Copy"), QStringLiteral("importAsCopy"), importAsCopy}}};
    // Uses the same resolution as a file without a conflict; only the banner and the button's
    // title differ.
    case Kind::identicalContentDifferentID:
        return {QStringLiteral("info.circle"),
                QStringLiteral("An identical Recipe already exists as %1.").arg(name),
                false,
                {{QStringLiteral("Import Anyway"), QStringLiteral("importAnyway"), importAsIs}}};
    }
    // Reached only by a value outside the cases above. The empty result gives a sheet without a
    // banner, with Cancel as its one button.
    return {};
}

ImportReviewView::ImportReviewView(RecipeImportEvaluation evaluation, AppState& appState, QWidget* parent)
    : QDialog(parent), m_evaluation(std::move(evaluation)), m_appState(appState) {
    setObjectName(QStringLiteral("importReview"));
    setWindowTitle(QStringLiteral("Import Recipe"));
    const Recipe& recipe = m_evaluation.opened.recipe;
    // The width left for content between the layout's side margins: 440 - 2 * 16 = 408. It must
    // change together with the margins set below, since the description and the warning rows are
    // measured with it.
    const int textWidth = sheetWidth - 2 * 16;

    auto* symbol = new SymbolLabel(20, this);
    symbol->setSymbol(QStringLiteral("square.and.arrow.down"), Tone::accent);
    symbol->setAccessibleName(QString());
    QLabel* title = makePlainLabel(QStringLiteral("Import “") + shownName(recipe.name) + QStringLiteral("”?"),
                                   QStringLiteral("importTitle"), this);
    applyTextStyle(*title, TextStyle::headline);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol);
    header->addWidget(title, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);

    if (recipe.summary && !recipe.summary->isEmpty()) {
        QLabel* description = makePlainLabel(QString(), QStringLiteral("importDescription"), this);
        applyTone(*description, Tone::secondary);
        // The text is cut to at most three lines, measured in the label's own font, so the label
        // has to exist and be styled first.
        description->setText(firstLines(*recipe.summary, description->font(), textWidth, 3));
        description->setToolTip(*recipe.summary);
        layout->addWidget(description);
    }

    auto* facts = new AlignedForm(60, this);
    auto* steps = new QLabel(QString::number(recipe.pipeline.actions.size()), facts);
    steps->setObjectName(QStringLiteral("importStepCount"));
    steps->setFont(textFont(TextStyle::callout));
    facts->addRow(QStringLiteral("Steps"), steps)->setFont(textFont(TextStyle::callout));
    layout->addWidget(facts);

    // Many warnings scroll inside the tallest sheet rather than pushing the buttons off it.
    int warningsHeight = 0;
    if (!m_evaluation.opened.warnings.empty()) {
        QScrollArea* warnings = makeSheetScrollArea(QStringLiteral("importWarnings"), this);
        QWidget* rows = makeCompatibilityWarningRows(m_evaluation.opened.warnings, warnings);
        warnings->setWidget(rows);
        // Rows that wrap grow taller as they get narrower, so they are measured at the content
        // width; rows that don't wrap give their size hint instead.
        warningsHeight =
            rows->hasHeightForWidth() ? rows->heightForWidth(textWidth) : rows->sizeHint().height();
        layout->addWidget(warnings, 1);
    }

    const ImportConflictChoices conflict = ImportConflictChoices::of(m_evaluation.conflict);
    if (!conflict.bannerSymbol.isEmpty()) {
        auto* banner = new QWidget(this);
        banner->setObjectName(QStringLiteral("conflictBanner"));
        auto* bannerSymbol = new SymbolLabel(12, banner);
        bannerSymbol->setObjectName(QStringLiteral("conflictSymbol"));
        bannerSymbol->setSymbol(conflict.bannerSymbol,
                                conflict.bannerIsWarning ? Tone::warning : Tone::primary);
        QLabel* text = makePlainLabel(conflict.bannerText, QStringLiteral("conflictText"), banner);
        applyTextStyle(*text, TextStyle::caption, conflict.bannerIsWarning ? Tone::warning : Tone::primary);
        auto* bannerLayout = new QHBoxLayout(banner);
        bannerLayout->setContentsMargins(0, 0, 0, 0);
        bannerLayout->setSpacing(4);
        bannerLayout->addWidget(bannerSymbol, 0, Qt::AlignTop);
        bannerLayout->addWidget(text, 1);
        layout->addWidget(banner);
    }

    QLabel* note =
        makePlainLabel(QStringLiteral("Importing copies the Recipe into your library. The original "
                                      "file is not changed. Recipes can never run tools or commands "
                                      "on their own."),
                       QStringLiteral("importNote"), this);
    applyTextStyle(*note, TextStyle::caption, Tone::tertiary);
    layout->addWidget(note);
    // Without warnings nothing else in the column stretches, so this takes up spare height and
    // keeps the buttons at the bottom. With warnings their scroll area has that role.
    if (m_evaluation.opened.warnings.empty())
        layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return. With this off here and on the choices, Return goes to the one default
    // button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    for (const ImportConflictChoices::Choice& choice : conflict.choices) {
        auto* button = new QPushButton(choice.title, this);
        button->setObjectName(choice.objectName);
        button->setAutoDefault(false);
        // The resolution is captured by value, because the list of choices is local to the
        // constructor and gone by the time of a click.
        connect(button, &QPushButton::clicked, this,
                [this, resolution = choice.resolution] { resolve(resolution); });
        buttons->addWidget(button);
        m_choiceButtons.push_back(button);
    }
    // The check matters because back() on an empty list is undefined.
    if (!m_choiceButtons.empty())
        m_choiceButtons.back()->setDefault(true);
    layout->addLayout(buttons);

    // The warnings' area asks for no height of its own (it takes what is left), so their rows are
    // added to what the rest needs.
    setFixedWidth(sheetWidth);
    // If the rest needs 250 and the warnings 100, the sheet is 350 high; with warnings of 300 the
    // sum of 550 is capped at 420 and the warnings scroll in what is left.
    setFixedHeight(std::min(layout->totalHeightForWidth(sheetWidth) + warningsHeight, tallestSheet));
}

// Every choice button ends here, differing only in the resolution. The opened Recipe is passed on
// as it was evaluated, so what is imported is what the sheet showed.
void ImportReviewView::resolve(RecipeImportResolution resolution) {
    // The import goes on after the sheet has closed; the window clears the review and takes the next file.
    m_appState.recipeState().commitImport(m_evaluation.opened, resolution);
    accept();
}

} // namespace quorvelle::ui
