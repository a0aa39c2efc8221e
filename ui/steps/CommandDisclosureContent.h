#pragma once

#include "core/plan/ExecutionPlan.h"
#include "execution/adapters/CommandPreview.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quorvelle::ui {

// What a step's command disclosure shows, from the preview plan: the command lines of the first file
// the step applies to, or a sentence saying why there are none.
struct CommandDisclosureContent {
    enum class Kind { noFile, noTool, commands };

    Kind kind = Kind::noFile;
    QString text; // the sentence of noFile and noTool; the note under the lines of commands
    QList<CommandPreview::Command> commands;

    friend bool operator==(const CommandDisclosureContent&, const CommandDisclosureContent&) = default;

    // `names`: how the tools in use are named (the catalog's names for the others).
    static CommandDisclosureContent forStep(const QUuid& stepID, const ExecutionPlan& plan,
                                            const CommandPreview::ProgramNames& names = {});

    // The shown lines as Copy puts them on the clipboard: one per command, joined with line feeds.
    QString copiedText() const;
};

} // namespace quorvelle::ui
