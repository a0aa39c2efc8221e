/*
 * Names the recipe file type for the desktop and the file panels; the filter is built from
 * recipeDocumentSuffix(), so both follow recipeFileExtension.
 */
#include "ui/kit/RecipeDocumentType.h"

#include "recipes/Recipe.h"

#include <QCoreApplication>

namespace quorvelle::ui {

QString recipeDocumentMimeType() {
    return QStringLiteral("application/x-quorvelle-recipe");
}

QString recipeDocumentSuffix() {
    return QString::fromUtf16(recipeFileExtension);
}

QStringList recipeDocumentNameFilters() {
    return {QCoreApplication::translate("RecipeDocumentType", "Quorvelle Recipe (*.%1)")
                .arg(recipeDocumentSuffix())};
}

} // namespace quorvelle::ui
