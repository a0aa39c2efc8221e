/*
 * Runs a trial of one planned file in a temporary folder and holds the original and the result as
 * images and texts for comparison. show() either settles a request at once, by a reason, a hold or
 * a result that is still valid, or starts a Trial that passes through background jobs and the
 * callbacks that receive their output. m_task names the trial that may change the display. A
 * replaced trial is marked cancelled and stays in m_trials while its job is active, so that its
 * files can be removed when it reports.
 */
#include "state/compare/ComparePreview.h"

#include "core/files/ImageFormat.h"
#include "core/services/TemporaryFolder.h"
#include "core/text/ByteCountText.h"
#include "core/text/JsonValues.h"
#include "core/text/PathNames.h"
#include "core/text/ShownNames.h"
#include "execution/operations/FileOperations.h"
#include "state/compare/ComparisonImage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>

namespace quorvelle {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");
const QString times = QStringLiteral("\u00D7");

ComparePreview::Phase unavailablePhase(const TrialRun::Unavailable& reason, bool runInstallsTools) {
    const QString message = TrialRun::message(reason, runInstallsTools);
    if (std::holds_alternative<TrialRun::NoOutput>(reason))
        return ComparePreview::Phase::unavailable(QStringLiteral("Nothing to Compare"), message);
    if (std::holds_alternative<TrialRun::NeedsTools>(reason))
        return ComparePreview::Phase::unavailable(QStringLiteral("Tool Not Installed"), message);
    if (std::holds_alternative<TrialRun::NotAnImage>(reason))
        return ComparePreview::Phase::unavailable(QStringLiteral("Not an Image"), message);
    // Any reason not named above ends here, so a new kind added to Unavailable shows this title
    // unless it gets its own branch.
    return ComparePreview::Phase::unavailable(QStringLiteral("Nothing Changes"), message);
}

ComparePreview::Phase heldPhase(ComparePreview::Hold hold) {
    if (hold == ComparePreview::Hold::running)
        return ComparePreview::Phase::unavailable(
            QStringLiteral("Run in Progress"),
            QStringLiteral("The preview comes back when the run finishes."));
    return ComparePreview::Phase::unavailable(
        QStringLiteral("Waiting for Homebrew"),
        QStringLiteral("The preview comes back when Homebrew finishes."));
}

// "<kind> · 4000×3000 · 2.5 MB" and "<kind>, 4000 by 3000, 2.5 MB".
std::pair<QString, QString> sideTexts(const QString& kind, std::int64_t width, std::int64_t height,
                                      std::optional<std::int64_t> byteCount) {
    QStringList shown{kind, QString::number(width) + times + QString::number(height)};
    QStringList spoken{kind, QString::number(width) + QStringLiteral(" by ") + QString::number(height)};
    // An unknown size is left out of both lists, so the joined texts end without a stray
    // separator.
    if (byteCount) {
        shown << byteCountText(*byteCount);
        spoken << byteCountText(*byteCount);
    }
    return {shown.join(middleDot), spoken.join(QStringLiteral(", "))};
}

// The engine names its output as a key text.
std::filesystem::path outputPath(const QString& outputURL) {
    return pathFromKeyText(outputURL);
}

// The longest side to decode the original to: twice that of the result, so a result of 1500×1000
// gives 3000. Without a known final size there is no cap.
std::optional<int> decodeCap(const PlannedFile& file) {
    if (!file.finalState || !file.finalState->pixelSize)
        return std::nullopt;
    const std::int64_t longest =
        std::max(file.finalState->pixelSize->width, file.finalState->pixelSize->height);
    // Doubled in 64 bits and clamped before the cast: a side of 2,000,000,000 doubles to
    // 4,000,000,000 and becomes INT_MAX, and a side of 0 becomes 1.
    return int(std::clamp<std::int64_t>(2 * longest, 1, INT_MAX));
}

} // namespace

// An empty temporaryFolder stands for the current TemporaryFolder. Nothing is created in it until
// workRoot() is first called.
ComparePreview::ComparePreview(StateTimings timings, std::filesystem::path temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_timings(timings)
    , m_temporaryFolder(temporaryFolder.empty() ? TemporaryFolder::current().path
                                                : std::move(temporaryFolder)) {
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // Looked up when the pause ends rather than captured, so a trial that was cancelled or has
        // ended gives null and is not started.
        if (Trial* trial = liveTrial(m_task))
            decodeOriginal(*trial);
    });
}

ComparePreview::~ComparePreview() {
    // All trials are asked to stop before the wait below, so they wind down together.
    for (auto& [id, trial] : m_trials)
        trial->job.requestStop();
    m_jobs.reset(); // waits for the workers, which end soon once stopped
    // Folders go only after the workers have ended, as one still running could write into them
    // again.
    if (m_root)
        removeTree(*m_root);
    // A trial begun before a stop() can have a root that m_root no longer names.
    for (const auto& [id, trial] : m_trials)
        removeTree(trial->root);
}

void ComparePreview::setZoom(CompareZoom zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

void ComparePreview::setSplit(double split) {
    if (split == m_split) // NaN equals nothing, so it always tells
        return;
    m_split = split;
    Q_EMIT splitChanged();
}

void ComparePreview::setPan(QSizeF pan) {
    // The sides are compared one by one because QSizeF's own == is fuzzy and would swallow very
    // small moves.
    if (pan.width() == m_pan.width() && pan.height() == m_pan.height())
        return;
    m_pan = pan;
    Q_EMIT panChanged();
}

// Decides in a fixed order: no file, the same request as before, a reason, a hold, a valid result,
// and only then a new trial. The comparison with the last request must come before cancelTrial(),
// or a repeated call would restart the trial under way.
void ComparePreview::show(const std::optional<PlannedFile>& file, const std::set<ToolID>& readyTools,
                          std::optional<Hold> hold, bool runInstallsTools, const EngineFactory& makeEngine) {
    if (!file) {
        if (!m_shown && m_phase == Phase::noSelection())
            return;
        m_shown.reset();
        cancelTrial();
        clearOriginal();
        clearResult();
        setUpdating(false);
        setTitle(defaultTitle);
        setPhase(Phase::noSelection());
        return;
    }

    const InputFile& input = file->input;
    setTitle(
        shownName(input.displayName) + QStringLiteral(" \u2192 ") +
        shownName(file->resolvedFileName ? displayTextOfKey(*file->resolvedFileName) : input.displayName));
    // The ready tools enter the request only through the reason they lead to, so a change in them
    // that leaves the reason as it was restarts nothing.
    Request request{Source{input, file->steps}, TrialRun::unavailability(*file, readyTools), hold,
                    runInstallsTools};
    if (m_shown == request)
        return;
    // Worked out before m_shown is overwritten. The id alone decides, so after an edit of the
    // steps the original, the pan and an older result can stay in view.
    const bool sameFile = m_shown && m_shown->source.input.id == input.id;
    m_shown = request;
    cancelTrial();
    if (!sameFile) {
        clearOriginal();
        clearResult();
        setPan({0, 0});
    }

    // A reason wins over a hold.
    if (request.reason) {
        clearResult();
        setUpdating(false);
        setPhase(unavailablePhase(*request.reason, runInstallsTools));
        return;
    }
    // A result is valid only for the very input and steps it was made from. An edit undone before
    // its trial ends therefore brings the old result back to ready without a new trial.
    const bool valid = !m_result.isNull() && m_resultSource == request.source;
    if (hold) {
        setUpdating(false);
        if (valid) {
            setPhase(Phase::ready());
            // The result stays on display, but new tools make it again once the hold is over.
            if (*hold == Hold::changingTools)
                m_resultSource.reset();
            return;
        }
        // Under a hold an outdated result is cleared rather than kept, because no trial is on its
        // way to replace it.
        clearResult();
        setPhase(heldPhase(*hold));
        return;
    }
    if (valid) {
        setUpdating(false);
        setPhase(Phase::ready());
        return;
    }

    ExecutionEngine engine = makeEngine(*file);
    const std::optional<std::filesystem::path> root = workRoot();
    if (!root) {
        clearResult();
        setUpdating(false);
        setPhase(Phase::failed(QStringLiteral("A temporary work folder couldn't be created.")));
        return;
    }
    setUpdating(true);
    // An older result of the same file stays on display while its replacement is made.
    if (m_result.isNull())
        setPhase(Phase::working());

    const std::optional<int> cap = decodeCap(*file);
    // Stays true when no original is held. One that is held is decoded again only if more pixels
    // are wanted: an original held at a cap of 3000 serves a cap of 2000, but not one of 4000 or
    // no cap at all.
    bool reloadOriginal = true;
    if (!m_original.isNull()) {
        // An image smaller than its cap was not scaled down, so a larger cap would gain nothing:
        // 1200×800 under a cap of 3000 is such a case, while 3000×2000 under the same cap may have
        // been reduced.
        if (!m_originalCap || std::max(m_original.width(), m_original.height()) < *m_originalCap)
            reloadOriginal = false; // at full size already
        else
            reloadOriginal = !cap || *m_originalCap < *cap;
    }

    Trial trial;
    trial.sameFile = sameFile;
    trial.reloadOriginal = reloadOriginal;
    trial.file = *file;
    trial.cap = cap;
    trial.engine = std::move(engine);
    trial.root = *root;
    trial.source = request.source;
    startTrial(std::move(trial));
}

// Removes the root at once, even while a cancelled trial is still running; discardTrial() removes
// what that trial leaves behind later. The next trial gets a new root.
void ComparePreview::stop() {
    cancelTrial();
    m_task = 0;
    m_shown.reset();
    clearOriginal();
    clearResult();
    setUpdating(false);
    setPhase(Phase::noSelection());
    if (m_root)
        removeTree(*m_root);
    m_root.reset();
    m_resultFolder.reset();
}

void ComparePreview::clearResult() {
    // Each setter emits on its own, so a listener can see the image gone while the texts still
    // stand.
    setResult({});
    m_resultSource.reset();
    setText(m_resultSummary, {}, &ComparePreview::resultSummaryChanged);
    setText(m_resultSpoken, {}, &ComparePreview::resultSpokenChanged);
    setText(m_comparison, {}, &ComparePreview::comparisonChanged);
    setSmaller(false);
}

void ComparePreview::clearOriginal() {
    setOriginal({});
    m_originalCap.reset();
    setText(m_originalSummary, {}, &ComparePreview::originalSummaryChanged);
    setText(m_originalSpoken, {}, &ComparePreview::originalSpokenChanged);
}

std::optional<std::filesystem::path> ComparePreview::workRoot() {
    if (m_root)
        return m_root;
    const std::filesystem::path root =
        m_temporaryFolder / (QStringLiteral("Quorvelle-") + uuidText(QUuid::createUuid())).toStdString();
    std::error_code error;
    // create_directories also returns false, without an error, for a folder that exists already.
    // That counts as a failure too, so the root is one made here and can be removed whole.
    if (!std::filesystem::create_directories(root, error) || error)
        return std::nullopt; // the next trial tries again under a new name
    m_root = root;
    return m_root;
}

void ComparePreview::applyOriginal(QImage image, std::optional<int> cap, const InputFile& input) {
    // The file's own pixel size comes first because the decoded image may be scaled down: the text
    // says 4000×3000 for an image held at 3000×2250. The fallback reads the image, so this must
    // come before the move below.
    const PixelSize size = input.facts.pixelSize.value_or(PixelSize{image.width(), image.height()});
    setOriginal(std::move(image));
    m_originalCap = cap;
    const auto [shown, spoken] = sideTexts(input.kindText(), size.width, size.height, input.byteCount);
    setText(m_originalSummary, shown, &ComparePreview::originalSummaryChanged);
    setText(m_originalSpoken, spoken, &ComparePreview::originalSpokenChanged);
}

void ComparePreview::applyResult(QImage image, const TrialRun::Result& made, const PlannedFile& file,
                                 Source source) {
    // Without a planned format, the output's file extension in capitals serves as the label, such
    // as PNG.
    const QString label = file.finalState && file.finalState->format
                              ? kindText(*file.finalState->format)
                              : QFileInfo(made.outputURL).suffix().toUpper();
    // The size is read here because the image is moved away on the next line.
    const auto [shown, spoken] = sideTexts(label, image.width(), image.height(), made.byteCount);
    setResult(std::move(image));
    m_resultSource = std::move(source);
    setText(m_resultSummary, shown, &ComparePreview::resultSummaryChanged);
    setText(m_resultSpoken, spoken, &ComparePreview::resultSpokenChanged);
    // An unknown source size counts as 0, so the result is then not reported as smaller.
    const std::int64_t sourceBytes = file.input.byteCount.value_or(0);
    setText(m_comparison, TrialRun::sizeChangeText(sourceBytes, made.byteCount).value_or(QString()),
            &ComparePreview::comparisonChanged);
    setSmaller(made.byteCount < sourceBytes);
    // Set last, so a listener to phaseChanged finds the image, its source and the texts in place.
    setPhase(Phase::ready());
}

// The trial's stages, each on the GUI thread between two pieces of background work: the pause (for
// the same file again), the source decode (when a larger one is needed), the trial run, the result
// decode. Each stage first looks whether the trial was replaced meanwhile.

void ComparePreview::startTrial(Trial trial) {
    // Each trial gets a new id, so a late callback of an older trial isn't taken for this one.
    trial.id = ++m_lastTrialID;
    m_task = trial.id;
    auto owned = std::make_unique<Trial>(std::move(trial));
    // The map owns the trial from the next line on. The reference stays valid because the Trial
    // itself sits on the heap and only its pointer is moved.
    Trial& started = *owned;
    m_trials.emplace(started.id, std::move(owned));
    if (started.sameFile)
        m_pause.start(m_timings.comparisonPause); // quick edits of the same file merge into one trial
    else
        decodeOriginal(started);
}

// Afterwards liveTrial(m_task) gives null, so calling this twice does no more than calling it
// once.
void ComparePreview::cancelTrial() {
    m_pause.stop();
    Trial* trial = liveTrial(m_task);
    if (!trial)
        return;
    trial->cancelled = true;
    // Stopped work still reports, so a replaced trial can remove what it made.
    trial->job.requestStop();
    if (!trial->job.isActive())
        endTrial(trial->id); // waiting out the pause: nothing in hand
}

// Gives null both for a trial that has ended and for one that was cancelled but has yet to report.
ComparePreview::Trial* ComparePreview::liveTrial(quint64 id) {
    const auto found = m_trials.find(id);
    return found == m_trials.end() || found->second->cancelled ? nullptr : found->second.get();
}

// Destroys the Trial, so no reference to it may be used afterwards.
void ComparePreview::endTrial(quint64 id) {
    m_trials.erase(id);
}

void ComparePreview::decodeOriginal(Trial& trial) {
    if (!trial.reloadOriginal) {
        runTrial(trial);
        return;
    }
    const quint64 id = trial.id;
    // The worker gets copies and the callback only the id, so neither depends on the Trial still
    // being there.
    trial.job = m_jobs->run([path = trial.file.input.sourceURL, cap = trial.cap](
                                std::stop_token stop) { return loadComparisonImage(path, cap, stop); },
                            [this, id](QImage image) { originalDecoded(id, std::move(image)); });
}

void ComparePreview::originalDecoded(quint64 id, QImage image) {
    Trial* trial = liveTrial(id);
    // This stage only reads the source and leaves no files, so a cancelled trial is simply
    // dropped; erasing an id that is already gone does nothing.
    if (!trial) {
        endTrial(id);
        return;
    }
    if (!image.isNull()) {
        applyOriginal(std::move(image), trial->cap, trial->file.input);
    } else if (m_original.isNull()) {
        clearResult();
        setUpdating(false);
        setPhase(Phase::unavailable(
            QStringLiteral("Can't Show the Original"),
            QStringLiteral(
                "This image can't be shown here, so there is nothing to compare. Run still works.")));
        endTrial(id);
        return;
    }
    // With no new image, the older one of the same file stays.
    runTrial(*trial);
}

void ComparePreview::runTrial(Trial& trial) {
    const quint64 id = trial.id;
    // Each stage puts its own job into trial.job, so requestStop() in cancelTrial() reaches the
    // work now in hand.
    trial.job = m_jobs->run([file = trial.file, root = trial.root, engine = trial.engine](
                                std::stop_token stop) { return TrialRun::run(file, root, engine, stop); },
                            [this, id](TrialRun::Outcome outcome) { trialFinished(id, std::move(outcome)); });
}

void ComparePreview::trialFinished(quint64 id, TrialRun::Outcome outcome) {
    // Looked up directly and not through liveTrial(), which hides cancelled trials: one of those
    // may have made output that has to be removed.
    const auto found = m_trials.find(id);
    if (found == m_trials.end())
        return;
    Trial& trial = *found->second;
    if (trial.cancelled || std::holds_alternative<TrialRun::Cancelled>(outcome)) {
        discardTrial(outcome, trial.root);
        endTrial(id);
        return;
    }
    if (const auto* failed = std::get_if<TrialRun::Failed>(&outcome)) {
        clearResult();
        setUpdating(false);
        setPhase(Phase::failed(failed->message));
        endTrial(id);
        return;
    }
    // Copied out because the callback below needs it after outcome is gone.
    const TrialRun::Result made = std::get<TrialRun::Result>(outcome);
    trial.job =
        m_jobs->run([path = outputPath(made.outputURL)](
                        std::stop_token stop) { return loadComparisonImage(path, std::nullopt, stop); },
                    [this, id, made](QImage image) { resultDecoded(id, made, std::move(image)); });
}

void ComparePreview::resultDecoded(quint64 id, const TrialRun::Result& made, QImage image) {
    const auto found = m_trials.find(id);
    if (found == m_trials.end())
        return;
    Trial& trial = *found->second;
    // A cancel can come during the decode, when the output already exists, so its folder is
    // removed here as well.
    if (trial.cancelled) {
        discardTrial(made, trial.root);
        endTrial(id);
        return;
    }
    // Only the newest result's folder is kept, whether or not it can be shown.
    const std::filesystem::path folder = outputPath(made.outputURL).parent_path();
    // An equal folder is left alone, as it holds the output just made.
    if (m_resultFolder && *m_resultFolder != folder)
        removeTree(*m_resultFolder);
    m_resultFolder = folder;
    setUpdating(false);
    if (!image.isNull()) {
        applyResult(std::move(image), made, trial.file, trial.source);
    } else {
        clearResult();
        setPhase(Phase::failed(QStringLiteral("The result was made but can't be shown here.")));
    }
    // Comes last, since trial.file and trial.source are read above.
    endTrial(id);
}

void ComparePreview::discardTrial(const TrialRun::Outcome& outcome, const std::filesystem::path& root) {
    // The whole parent folder goes, which relies on each output having a folder of its own.
    if (const auto* made = std::get_if<TrialRun::Result>(&outcome))
        removeTree(outputPath(made->outputURL).parent_path());
    // A root that stop() removed, or that a newer root replaced, goes with its last trial.
    if (!m_root || *m_root != root)
        removeTree(root);
}

void ComparePreview::setPhase(Phase phase) {
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void ComparePreview::setTitle(QString title) {
    setText(m_title, std::move(title), &ComparePreview::titleChanged);
}

void ComparePreview::setOriginal(QImage image) {
    // QImage's == compares contents, so an equal picture decoded anew emits nothing and the image
    // already held stays.
    if (image == m_original)
        return;
    m_original = std::move(image);
    Q_EMIT originalChanged();
}

void ComparePreview::setResult(QImage image) {
    if (image == m_result)
        return;
    m_result = std::move(image);
    Q_EMIT resultChanged();
}

// The signal comes in as a member pointer, so the text fields share one check. The field is stored
// before the signal goes out, and a listener that reads it gets the new value.
void ComparePreview::setText(QString& field, QString value, void (ComparePreview::*changed)()) {
    if (value == field)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void ComparePreview::setSmaller(bool smaller) {
    if (smaller == m_isSmaller)
        return;
    m_isSmaller = smaller;
    Q_EMIT isSmallerChanged();
}

// Kept apart from the phase, because an older result can stay ready while its replacement is being
// made.
void ComparePreview::setUpdating(bool updating) {
    if (updating == m_isUpdating)
        return;
    m_isUpdating = updating;
    Q_EMIT isUpdatingChanged();
}

} // namespace quorvelle
