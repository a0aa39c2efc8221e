/*
 * Checks a typed Recipe name and runs the dialog that saves the working steps under it. Edits of
 * the name and changes of the Recipe listing both lead to updateValidation, which sets the message
 * and the Save button. save() locks the fields and hands the trimmed texts to AppState, whose
 * callback leads to saved(): success closes the sheet, failure shows the error and unlocks the
 * fields. m_saving covers the time in between and keeps a second save from starting.
 */
#include "ui/recipes/RecipeSaveSheet.h"

#include "core/text/Graphemes.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/OpenedRecipe.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/Style.h"

#include <QCollator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

namespace {

QString noNameMessage() {
    return QStringLiteral("Enter a name for this Recipe.");
}

QString tooLongMessage() {
    return QStringLiteral("Names are limited to %1 characters.").arg(longestRecipeName);
}

QString takenNameMessage() {
    return QStringLiteral("A Recipe with this name already exists. Saving will keep both.");
}

} // namespace

// The first check that applies gives the message, so an empty or overlong name is never compared
// with the listing. Those two block saving; the third only warns, which is why canSaveRecipeName
// repeats the first two and leaves it out.
std::optional<QString> recipeNameValidationMessage(const QString& name,
                                                   const std::vector<RecipeSummary>& summaries) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return noNameMessage();
    // A name of exactly longestRecipeName characters passes. The count comes from graphemeCount
    // because QString::size counts UTF-16 units, which can be several for one visible character.
    if (graphemeCount(trimmed) > longestRecipeName)
        return tooLongMessage();
    // Names that differ only in case count as the same: "my recipe" gets the message when "My
    // Recipe" is listed.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const bool exists = std::any_of(summaries.begin(), summaries.end(), [&](const RecipeSummary& summary) {
        return collator.compare(summary.name, trimmed) == 0;
    });
    if (exists)
        return takenNameMessage();
    return std::nullopt;
}

// fitHeight measures these to reserve room, so a message added to the check belongs here too, or
// it may not fit under the fields.
QStringList recipeNameValidationMessages() {
    return {noNameMessage(), tooLongMessage(), takenNameMessage()};
}

// Tests the trimmed name, the same text that save() hands on: "   " has length 0 and cannot be
// saved.
bool canSaveRecipeName(const QString& name) {
    const qsizetype length = graphemeCount(name.trimmed());
    return length >= 1 && length <= longestRecipeName;
}

RecipeSaveSheet::RecipeSaveSheet(AppState& appState, QWidget* parent)
    : QDialog(parent)
    , m_appState(appState)
    , m_name(new QLineEdit(this))
    , m_description(new QPlainTextEdit(this))
    , m_validation(new QLabel)
    , m_validationRoom(new QWidget(this))
    , m_error(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_save(new QPushButton(QStringLiteral("Save"), this)) {
    setObjectName(QStringLiteral("recipeSaveSheet"));
    setWindowTitle(QStringLiteral("Save Recipe"));
    // The fixed width lets fitHeight work out the height of the wrapped texts in advance.
    setFixedWidth(sheetWidth);

    auto* title = new QLabel(QStringLiteral("Save Recipe"), this);
    title->setObjectName(QStringLiteral("saveSheetTitle"));
    title->setTextFormat(Qt::PlainText);
    applyTextStyle(*title, TextStyle::headline);

    m_name->setObjectName(QStringLiteral("recipeName"));
    // A name no built-in Recipe has, so the hint is not read as one to pick.
    m_name->setPlaceholderText(QStringLiteral("My Recipe"));
    m_name->setAccessibleName(QStringLiteral("Recipe name"));

    m_description->setObjectName(QStringLiteral("recipeDescription"));
    m_description->setAccessibleName(QStringLiteral("Recipe description"));
    // Without this, Tab would type a tab character and the keyboard could not leave the field with
    // it.
    m_description->setTabChangesFocus(true);
    m_description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    fields->addRow(QStringLiteral("Name"), m_name);
    fields->addRow(QStringLiteral("Description (optional)"), m_description);

    m_validation->setObjectName(QStringLiteral("validationMessage"));
    m_validation->setTextFormat(Qt::PlainText);
    m_validation->setWordWrap(true);
    m_validation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message's room stays when it changes or goes (fitHeight gives it the tallest message's height).
    auto* validationLayout = new QVBoxLayout(m_validationRoom);
    validationLayout->setContentsMargins(0, 0, 0, 0);
    // This also gives the label its parent, since it was created without one.
    validationLayout->addWidget(m_validation);
    validationLayout->addStretch(1);

    // A failed save: its sentence, in place of the main window's alert.
    m_error->setObjectName(QStringLiteral("saveError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    applyTextStyle(*m_error, TextStyle::caption, Tone::failed);
    // A hidden widget takes no room in the layout, so fitHeight counts the error only once it is
    // shown.
    m_error->hide();

    auto* note = new QLabel(
        QStringLiteral("Recipes store your steps only, never your files, folders, or tool locations."), this);
    note->setObjectName(QStringLiteral("saveSheetNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    applyTextStyle(*note, TextStyle::caption, Tone::tertiary);

    m_cancel->setObjectName(QStringLiteral("cancel"));
    // With autoDefault off, Cancel does not become the default button when it gets the focus, so
    // Return still goes to Save.
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RecipeSaveSheet::save);
    // Cancel, Escape or the window taking the sheet away: the switch that waited for it is dropped.
    connect(this, &QDialog::rejected, &m_appState, [state = &m_appState] { state->cancelSaveSheet(); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(m_validationRoom);
    layout->addWidget(m_error);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // The taken-name message depends on the listing as well as on the typed text, so both signals
    // run the check.
    connect(m_name, &QLineEdit::textChanged, this, &RecipeSaveSheet::updateValidation);
    connect(&m_appState.recipeState(), &RecipeState::listingChanged, this,
            &RecipeSaveSheet::updateValidation);

    // Four lines tall whatever it holds; longer descriptions scroll.
    const QMargins margins = m_description->contentsMargins();
    // The text's own margin lies above and below the lines and has to be added: with a line
    // spacing of 16 and a document margin of 4, the lines need 4 * 16 + 2 * 4 = 72 pixels before
    // the widget's margins and frame.
    const int documentMargin = static_cast<int>(m_description->document()->documentMargin());
    m_description->setFixedHeight(4 * m_description->fontMetrics().lineSpacing() + 2 * documentMargin +
                                  margins.top() + margins.bottom() + 2 * m_description->frameWidth());

    // Without a loaded Recipe no text is set and textChanged does not fire, so the explicit check
    // that follows is what shows the first message and disables Save.
    prefillFromLoadedRecipe();
    updateValidation();
    m_name->setFocus();
}

// A built-in "Sepia" is offered as "Sepia Copy". Another Recipe keeps its name, so the sheet opens
// with the taken-name warning if that name is listed.
void RecipeSaveSheet::prefillFromLoadedRecipe() {
    const std::optional<Recipe>& loaded = m_appState.recipeState().loadedRecipe();
    if (!loaded)
        return;
    m_name->setText(BuiltInRecipes::isBuiltIn(loaded->id) ? loaded->name + QStringLiteral(" Copy")
                                                          : loaded->name);
    m_description->setPlainText(loaded->summary.value_or(QString()));
}

void RecipeSaveSheet::updateValidation() {
    const std::optional<QString> message =
        recipeNameValidationMessage(m_name->text(), m_appState.recipeState().summaries());
    // Only the label goes; m_validationRoom keeps its fixed height, so nothing below it moves.
    m_validation->setVisible(message.has_value());
    m_validation->setText(message.value_or(QString()));
    // Orange says something about a name; grey only asks for one.
    applyTextStyle(*m_validation, TextStyle::caption,
                   m_name->text().trimmed().isEmpty() ? Tone::secondary : Tone::warning);
    // m_saving is part of the condition because a listing change during a save also comes through
    // here and must not enable the button again.
    m_save->setEnabled(!m_saving && canSaveRecipeName(m_name->text()));
}

void RecipeSaveSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Now the style has polished every child, so their sizes are the shown ones.
    fitHeight();
}

// Runs on show and after a failed save, the points where the needed height can have changed. The
// label itself serves as the measure, with each message set in turn, so its font and wrapping are
// the real ones.
void RecipeSaveSheet::fitHeight() {
    // The message's room: the tallest message wrapped at the sheet's width inside its margins.
    const QMargins margins = layout()->contentsMargins();
    // With side margins of 16 this is 380 - 16 - 16 = 348, the width the label gets in the layout.
    const int width = sheetWidth - margins.left() - margins.right();
    const QString shown = m_validation->text();
    int room = 0;
    for (const QString& message : recipeNameValidationMessages()) {
        m_validation->setText(message);
        room = std::max(room, m_validation->heightForWidth(width));
    }
    // Painting waits for the event loop, so the measured messages are not seen.
    m_validation->setText(shown);
    m_validationRoom->setFixedHeight(room);
    // As tall as the content at the fixed width; the layout forgets the sizes it knew first, since a
    // message or the error has just changed.
    layout()->invalidate();
    setFixedHeight(layout()->totalHeightForWidth(sheetWidth));
}

void RecipeSaveSheet::save() {
    if (m_saving || !canSaveRecipeName(m_name->text()))
        return;
    // Set before the call to AppState, so that saved() is the last to change it even if the
    // callback runs at once.
    m_saving = true;
    // The sheet keeps its height although the error goes, so the buttons do not move while the
    // save runs.
    m_error->hide();
    // Cancel is left enabled, so the sheet can still be dismissed during a save.
    for (QWidget* control :
         {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_save)})
        control->setEnabled(false);
    // A description of blanks alone is handed on as no description, not as an empty one.
    const QString description = m_description->toPlainText().trimmed();
    // The pointer turns null when the sheet is destroyed, so an answer that comes later is dropped
    // instead of reaching a deleted object.
    QPointer<RecipeSaveSheet> self(this);
    m_appState.saveFromSaveSheet(m_name->text().trimmed(),
                                 description.isEmpty() ? std::nullopt : std::optional<QString>(description),
                                 [self](bool succeeded) {
                                     if (self)
                                         self->saved(succeeded);
                                 });
}

// m_saving has to be cleared before updateValidation runs, or Save would stay disabled after a
// failure.
void RecipeSaveSheet::saved(bool succeeded) {
    m_saving = false;
    if (succeeded) {
        // accept() does not emit rejected, so cancelSaveSheet is not called after a successful
        // save.
        accept();
        return;
    }
    // The sheet tells why and keeps what was typed; the error is reported here, not again by the
    // window's alert.
    RecipeState& recipes = m_appState.recipeState();
    // The text is copied into the label before lastError is cleared below.
    m_error->setText(recipes.lastError().value_or(QString()));
    m_error->show();
    recipes.setLastError(std::nullopt);
    m_name->setEnabled(true);
    m_description->setEnabled(true);
    // Save is not enabled with the fields above; this call decides it from the name.
    updateValidation();
    fitHeight();
}

} // namespace quorvelle::ui
