#pragma once

#include <QString>
#include <QStringList>

namespace quorvelle::ui {

// Recipe files as the desktop knows them: the shared-mime-info type that packaging/ declares for
// *.quorvellerecipe, and the one filter every Recipe open or save panel uses.
QString recipeDocumentMimeType();
QStringList recipeDocumentNameFilters();
// The suffix a save panel adds when the chosen name has none.
QString recipeDocumentSuffix();

} // namespace quorvelle::ui
