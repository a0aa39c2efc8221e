#pragma once

#include "core/files/InputFile.h"
#include "core/steps/AnyActionDefinition.h"
#include "recipes/RecipeSummary.h"

#include <QUuid>
#include <filesystem>
#include <vector>

namespace quorvelle::test {

inline QString kind(const char* suffix) {
    return QStringLiteral("com.harvik.quorvelle.action.") + QLatin1String(suffix);
}

// A queued file of a kind, as the probes would have left it; nothing on disk.
inline InputFile queued(const QString& name, FileKind fileKind) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = std::filesystem::path("/queue") / name.toStdString();
    file.identityKey = QString::fromStdString(file.sourceURL.string());
    file.displayName = name;
    file.fileKind = fileKind;
    file.byteCount = 1000;
    if (fileKind.is<FileKind::Image>())
        file.facts.pixelSize = PixelSize{64, 48};
    if (fileKind.is<FileKind::PDF>())
        file.facts.pageCount = 2;
    file.status = FileStatus::ready();
    return file;
}

// A step of the kind with its default settings; an unknown kind gets no settings.
inline ActionInstance step(const char* suffix, bool enabled = true) {
    const QString id = kind(suffix);
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(id);
    return {QUuid::createUuid(), id, enabled, 1,
            definition ? definition->defaultParameterData() : QByteArray()};
}

// The listing of a user's Recipe with these steps.
inline RecipeSummary ownRecipe(const QString& name, std::vector<ActionInstance> steps) {
    RecipeSummary summary;
    summary.id = QUuid::createUuid();
    summary.name = name;
    summary.updatedAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    summary.actionCount = static_cast<qsizetype>(steps.size());
    summary.pipeline.actions = std::move(steps);
    summary.requiredToolNames = sortedRequiredToolNames(summary.pipeline);
    summary.fileURL = std::filesystem::path("/recipes") / (name.toStdString() + ".quorvellerecipe");
    return summary;
}

} // namespace quorvelle::test
