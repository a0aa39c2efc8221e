#pragma once

#include "core/plan/PipelineCompiler.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/text/PathNames.h"

#include <QString>
#include <vector>

namespace quorvelle::test {

// Steps and queued files made by hand, compiled by the real compiler over an empty disk, for the
// step views' pure parts.

inline QString kindID(const char* suffix) {
    return QStringLiteral("com.harvik.quorvelle.action.") + QLatin1String(suffix);
}

// A step of the kind with its default settings (or the given ones).
inline ActionInstance makeStep(const char* suffix, std::optional<QByteArray> data = std::nullopt,
                               bool enabled = true) {
    const QString id = kindID(suffix);
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(id);
    return {QUuid::createUuid(), id, enabled, 1,
            data.value_or(definition ? definition->defaultParameterData() : QByteArray("{}"))};
}

inline InputFile makeInput(const QString& name, FileKind kind = FileKind::image(ImageFormat::jpeg),
                           FileStatus status = FileStatus::ready()) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = std::filesystem::path("/photos") / name.toStdString();
    file.identityKey = keyText(file.sourceURL);
    file.displayName = name;
    file.fileKind = kind;
    file.byteCount = 1000;
    if (kind.is<FileKind::Image>())
        file.facts.pixelSize = PixelSize{4000, 3000};
    if (kind.is<FileKind::PDF>())
        file.facts.pageCount = 2;
    file.status = std::move(status);
    return file;
}

inline ExecutionPlan compilePlan(const std::vector<InputFile>& files,
                                 const std::vector<ActionInstance>& steps) {
    const PipelineCompiler compiler(OutputPolicy{}, [](const std::filesystem::path&) { return false; });
    return compiler.compile(files, Pipeline{steps});
}

} // namespace quorvelle::test
