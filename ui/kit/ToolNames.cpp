/*
 * Looks up each tool's display name in the given order and has the default locale join them.
 */
#include "ui/kit/ToolNames.h"

#include <QLocale>
#include <QStringList>

namespace quorvelle::ui {

QString toolNamesSentence(const std::vector<ToolID>& tools) {
    QStringList names;
    for (ToolID tool : tools)
        names.append(definition(tool).displayName);
    return QLocale().createSeparatedList(names);
}

} // namespace quorvelle::ui
