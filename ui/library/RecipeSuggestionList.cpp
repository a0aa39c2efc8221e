#include "ui/library/RecipeSuggestionList.h"

#include "ui/kit/Style.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {

RecipeSuggestionList::RecipeSuggestionList(AppState&, QWidget* addStep, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recipeSuggestionList"));
    auto* prompt = new QLabel(QCoreApplication::translate("RecipeSuggestionList",
                                                          "Add a step to choose what happens to your files."),
                              this);
    prompt->setObjectName(QStringLiteral("recipeSuggestionPrompt"));
    prompt->setWordWrap(true);
    applyTextStyle(*prompt, TextStyle::callout, Tone::secondary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(prompt);
    addStep->setParent(this);
    layout->addWidget(addStep, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

} // namespace quorvelle::ui
