#pragma once

#include "recipes/RecipeSummary.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// What the save sheet says under its fields about the typed name, if anything: why it cannot be
// saved, or that a Recipe of that name exists already (which only warns).
std::optional<QString> recipeNameValidationMessage(const QString& name,
                                                   const std::vector<RecipeSummary>& summaries);
// Every message the check can give.
QStringList recipeNameValidationMessages();
// 1 to 200 characters once trimmed.
bool canSaveRecipeName(const QString& name);

// Names the working steps and saves them as a new Recipe, then carries out the Recipe switch that
// waited for the save, if any. Prefilled from the loaded Recipe (a built-in one's name with " Copy").
// The sheet stays open until the save has worked: a failed save keeps the typed texts and shows why,
// and switches nothing. It keeps its height while the texts are typed (the description field holds four
// lines and scrolls past them; the message under it has the room of the tallest), so its buttons stay
// under the pointer.
class RecipeSaveSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeSaveSheet)

public:
    static constexpr int sheetWidth = 380;

    explicit RecipeSaveSheet(AppState& appState, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* validationLabel() const { return m_validation; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prefillFromLoadedRecipe();
    void updateValidation();
    void save();
    void saved(bool succeeded);
    void fitHeight();

    AppState& m_appState;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QLabel* m_validation;
    QWidget* m_validationRoom;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
};

} // namespace quorvelle::ui
