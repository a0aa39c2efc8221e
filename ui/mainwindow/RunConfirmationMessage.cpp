#include "ui/mainwindow/RunConfirmationMessage.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace quorvelle::ui {
namespace {

// The kinds of warning whose sentence names the file (and so differs from file to file): the name
// sentences of the plan, told apart by their words once the quoted names are taken out.
enum class NameWarning { none, taken, shortened, noFreeName };

// The sentence without the names it quotes.
QString wordsOf(const QString& message) {
    static const QRegularExpression quoted(QStringLiteral("\u201C[^\u201D]*\u201D"));
    return QString(message).replace(quoted, QStringLiteral("\u201C\u201D"));
}

NameWarning nameWarning(const QString& message) {
    const QString words = wordsOf(message);
    if (words ==
        QStringLiteral("\u201C\u201D conflicts with another output or an existing file. It will be saved "
                       "as \u201C\u201D."))
        return NameWarning::taken;
    if (words ==
        QStringLiteral("\u201C\u201D is longer than a file name can be. It will be saved as \u201C\u201D."))
        return NameWarning::shortened;
    if (words ==
        QStringLiteral("\u201C\u201D can't be saved: it and every numbered name up to \u201C\u201D are "
                       "taken by other outputs or existing files, so this file won't be processed."))
        return NameWarning::noFreeName;
    return NameWarning::none;
}

// The warnings of the files that run with them, one sentence for each kind, the kind of most files
// first: a sentence that names a file stands for every file of its kind.
QStringList warningSentences(const ExecutionPlan& plan) {
    std::int64_t numbered = 0;
    std::int64_t shortened = 0;
    std::int64_t unnamed = 0;
    // The other sentences by their words, with the first file's sentence and how many files have it, in
    // the order first met.
    struct Other {
        QString words;
        QString sentence;
        std::int64_t count = 0;
    };
    std::vector<Other> others;
    const auto countOther = [&others](const QString& sentence) {
        const QString words = wordsOf(sentence);
        const auto found = std::ranges::find(others, words, &Other::words);
        if (found == others.end())
            others.push_back({words, sentence, 1});
        else
            ++found->count;
    };
    for (const PlannedFile& file : plan.files) {
        if (!file.status.is<PlannedRowStatus::Conflict>() && !file.status.is<PlannedRowStatus::Warning>())
            continue;
        QStringList seen; // a file counts once for each sentence
        bool taken = file.collisionAdjusted;
        for (const PipelineWarning& warning : file.warnings) {
            switch (nameWarning(warning.message)) {
            case NameWarning::taken:
                taken = true;
                break;
            case NameWarning::shortened:
                ++shortened;
                break;
            case NameWarning::noFreeName:
                ++unnamed;
                break;
            case NameWarning::none:
                if (!seen.contains(warning.message)) {
                    seen << warning.message;
                    countOther(warning.message);
                }
                break;
            }
        }
        // A step that could not be made ready for any file.
        for (const ActionSkip& skip : file.skips)
            if (skip.kind == ActionSkip::Kind::problem && !seen.contains(skip.reason)) {
                seen << skip.reason;
                countOther(skip.reason);
            }
        if (taken)
            ++numbered;
    }
    std::vector<std::pair<QString, std::int64_t>> sentences;
    if (numbered >= 1)
        sentences.emplace_back(
            numbered == 1
                ? QStringLiteral("1 output gets a number because its name is taken.")
                : QStringLiteral("%1 outputs get a number because their names are taken.").arg(numbered),
            numbered);
    if (shortened >= 1)
        sentences.emplace_back(shortened == 1
                                   ? QStringLiteral("1 output name is shortened to fit.")
                                   : QStringLiteral("%1 output names are shortened to fit.").arg(shortened),
                               shortened);
    if (unnamed >= 1)
        sentences.emplace_back(
            unnamed == 1
                ? QStringLiteral("1 file isn't processed because every numbered name for it is taken.")
                : QStringLiteral("%1 files aren't processed because every numbered name for them is "
                                 "taken.")
                      .arg(unnamed),
            unnamed);
    for (const Other& other : others)
        sentences.emplace_back(other.count == 1
                                   ? other.sentence
                                   : QStringLiteral("%1 files: %2").arg(other.count).arg(other.sentence),
                               other.count);
    std::ranges::stable_sort(sentences, std::ranges::greater{}, &std::pair<QString, std::int64_t>::second);
    QStringList texts;
    for (const auto& sentence : sentences)
        texts << sentence.first;
    return texts;
}

} // namespace

QString runConfirmationMessage(const ExecutionPlan& plan) {
    const std::int64_t outputs = plan.outputFileCount();
    const std::int64_t skipped = plan.skippedFileCount();
    QStringList pieces;
    pieces << QStringLiteral("%1 %2 will be processed")
                  .arg(outputs)
                  .arg(outputs == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    // One wording for every count, 1 included.
    pieces << QStringLiteral("%1 with warnings").arg(plan.warningFileCount());
    if (skipped >= 1)
        pieces << QStringLiteral("%1 skipped").arg(skipped);
    pieces << QStringLiteral(
        "Originals are kept. Outputs go to a Quorvelle Output folder next to the originals.");
    QString message = pieces.join(QStringLiteral(" \u00B7 "));
    // What the warnings are, so the question can be answered without looking through the list.
    if (const QStringList warnings = warningSentences(plan); !warnings.isEmpty())
        message += QStringLiteral("\n\n") + warnings.join(u'\n');
    return message;
}

} // namespace quorvelle::ui
