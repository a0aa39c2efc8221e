#pragma once

#include "core/files/InputFile.h"
#include "core/plan/ExecutionStep.h"
#include "core/plan/PlannedFile.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/engine/TrialRun.h"
#include "state/StateTimings.h"
#include "state/compare/CompareZoom.h"
#include "state/jobs/BackgroundJobs.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvelle {

// The before/after comparison of the one selected file: its decoded source image, the decoded result
// of running the current steps on a copy of it (a trial run into a temporary work root), their summary
// and spoken lines, the size change, the phase the window draws, and the window's zoom, divider and
// pan. Every request that differs from the one shown replaces the trial run under way; a replaced
// trial changes nothing shown and only removes its own folders.
class ComparePreview : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { noSelection, working, ready, unavailable, failed };
        Kind kind = Kind::noSelection;
        QString title;   // unavailable
        QString message; // unavailable, failed

        friend bool operator==(const Phase&, const Phase&) = default;
        static Phase noSelection() { return {}; }
        static Phase working() { return {Kind::working, {}, {}}; }
        static Phase ready() { return {Kind::ready, {}, {}}; }
        static Phase unavailable(QString title, QString message) {
            return {Kind::unavailable, std::move(title), std::move(message)};
        }
        static Phase failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
    };

    // Why a comparison waits: a batch run, or a tool install or other tool operation.
    enum class Hold { running, changingTools };

    // The engine of a one-file trial run for the planned file.
    using EngineFactory = std::function<ExecutionEngine(const PlannedFile&)>;

    static inline const QString defaultTitle = QStringLiteral("Preview");

    // Work roots are made in `temporaryFolder` (the program's, TemporaryFolder, when empty).
    explicit ComparePreview(StateTimings timings = {}, std::filesystem::path temporaryFolder = {},
                            QObject* parent = nullptr);
    ~ComparePreview() override;

    const Phase& phase() const { return m_phase; }
    const QString& title() const { return m_title; }
    const QImage& original() const { return m_original; } // null when none
    const QImage& result() const { return m_result; }     // null when none
    const QString& originalSummary() const { return m_originalSummary; }
    const QString& resultSummary() const { return m_resultSummary; }
    const QString& originalSpoken() const { return m_originalSpoken; }
    const QString& resultSpoken() const { return m_resultSpoken; }
    const QString& comparison() const { return m_comparison; }
    bool isSmaller() const { return m_isSmaller; }
    bool isUpdating() const { return m_isUpdating; }
    CompareZoom zoom() const { return m_zoom; }
    double split() const { return m_split; }
    QSizeF pan() const { return m_pan; }

    // The window's own view settings.
    void setZoom(CompareZoom zoom);
    void setSplit(double split); // NaN always counts as a change
    void setPan(QSizeF pan);

    // The window's request, made when it opens and whenever one of these changes: the selected file's
    // planned row, the tools that are ready, what holds the comparison back, and how to build the
    // trial's engine. `runInstallsTools`: missing tools come through Homebrew when the file is run.
    void show(const std::optional<PlannedFile>& file, const std::set<ToolID>& readyTools,
              std::optional<Hold> hold, bool runInstallsTools, const EngineFactory& makeEngine);
    // The window closed: the trial under way is ended and the work root removed.
    void stop();
    // Forgets the result side (never a folder).
    void clearResult();

    // The work root, made when needed; nothing when it cannot be made (tried again next time).
    std::optional<std::filesystem::path> workRoot();
    // The longest side the source image was decoded at; nothing when at full size or none.
    std::optional<int> originalCap() const { return m_originalCap; }

    // Stores a decoded source image with its summary and spoken lines.
    void applyOriginal(QImage image, std::optional<int> cap, const InputFile& input);

Q_SIGNALS:
    void phaseChanged();
    void titleChanged();
    void originalChanged();
    void resultChanged();
    void originalSummaryChanged();
    void resultSummaryChanged();
    void originalSpokenChanged();
    void resultSpokenChanged();
    void comparisonChanged();
    void isSmallerChanged();
    void isUpdatingChanged();
    void zoomChanged();
    void splitChanged();
    void panChanged();

private:
    // The file and steps a result is made from; a file whose facts or status changed is another.
    struct Source {
        InputFile input;
        std::vector<ExecutionStep> steps;
        friend bool operator==(const Source&, const Source&) = default;
    };
    struct Request {
        Source source;
        std::optional<TrialRun::Unavailable> reason;
        std::optional<Hold> hold;
        bool runInstallsTools = true;
        friend bool operator==(const Request&, const Request&) = default;
    };
    // One trial run, from its start until it has ended or, once replaced, until its work in hand ends.
    struct Trial {
        quint64 id = 0;
        bool sameFile = false;
        bool reloadOriginal = false;
        PlannedFile file;
        std::optional<int> cap;
        ExecutionEngine engine;
        std::filesystem::path root;
        Source source;
        bool cancelled = false;
        JobHandle job; // the stage in hand
    };

    void startTrial(Trial trial);
    void cancelTrial();
    Trial* liveTrial(quint64 id);
    void decodeOriginal(Trial& trial);
    void originalDecoded(quint64 id, QImage image);
    void runTrial(Trial& trial);
    void trialFinished(quint64 id, TrialRun::Outcome outcome);
    void resultDecoded(quint64 id, const TrialRun::Result& made, QImage image);
    void discardTrial(const TrialRun::Outcome& outcome, const std::filesystem::path& root);
    // Stores a decoded result with its lines and the size change; the phase becomes ready.
    void applyResult(QImage image, const TrialRun::Result& made, const PlannedFile& file, Source source);
    void endTrial(quint64 id);
    void clearOriginal();

    void setPhase(Phase phase);
    void setTitle(QString title);
    void setOriginal(QImage image);
    void setResult(QImage image);
    void setText(QString& field, QString value, void (ComparePreview::*changed)());
    void setSmaller(bool smaller);
    void setUpdating(bool updating);

    const StateTimings m_timings;
    const std::filesystem::path m_temporaryFolder;
    Phase m_phase;
    QString m_title = defaultTitle;
    QImage m_original;
    QImage m_result;
    QString m_originalSummary;
    QString m_resultSummary;
    QString m_originalSpoken;
    QString m_resultSpoken;
    QString m_comparison;
    bool m_isSmaller = false;
    bool m_isUpdating = false;
    CompareZoom m_zoom = CompareZoom::fit;
    double m_split = 0.5;
    QSizeF m_pan{0, 0};
    std::optional<Request> m_shown;
    std::optional<Source> m_resultSource;
    std::optional<int> m_originalCap;
    std::optional<std::filesystem::path> m_root;
    std::optional<std::filesystem::path> m_resultFolder;
    quint64 m_task = 0; // the newest trial's id; 0 when none
    quint64 m_lastTrialID = 0;
    std::map<quint64, std::unique_ptr<Trial>> m_trials; // the newest and replaced ones still ending
    QTimer m_pause;                                     // the pause before a trial of the same file
    std::unique_ptr<BackgroundJobs> m_jobs = std::make_unique<BackgroundJobs>(this);
};

} // namespace quorvelle
