#include "state/metadata/MetadataProbeState.h"

#include <QLocale>
#include <algorithm>

namespace quorvelle {

namespace {

// One ExifTool run; nothing when it cannot start, fails or answers with something unreadable.
std::optional<MetadataSummary> readMetadata(ProcessRunning& runner, const QString& exifTool,
                                            const std::filesystem::path& path, std::stop_token stop) {
    ToolInvocation invocation;
    invocation.executableURL = exifTool;
    // The path is absolute, so ExifTool never takes it for an option.
    invocation.arguments = {QStringLiteral("-json"), QStringLiteral("-G"),
                            QString::fromStdString(path.string())};
    invocation.environment = ToolInvocation::defaultEnvironment();
    const auto result = runner.run(invocation, stop);
    if (!result || result->terminationReason != ProcessTermination::exited || result->terminationStatus != 0)
        return std::nullopt;
    const auto summary = MetadataSummary::fromExifToolJSON(result->stdoutBytes);
    if (!summary)
        return std::nullopt;
    return *summary;
}

} // namespace

MetadataProbeState::MetadataProbeState(std::shared_ptr<ProcessRunning> runner, QObject* parent)
    : QObject(parent), m_runner(std::move(runner)) {}

MetadataProbeState::~MetadataProbeState() = default;

int MetadataProbeState::filesWithMetadataCount() const {
    return int(std::count_if(m_summaries.cbegin(), m_summaries.cend(),
                             [](const MetadataSummary& summary) { return !summary.categories.empty(); }));
}

QString MetadataProbeState::cacheKey(const InputFile& file) {
    const double seconds =
        file.facts.modificationDate ? double(file.facts.modificationDate->toMSecsSinceEpoch()) / 1000.0 : 0.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return file.identityKey + QLatin1Char('|') + text;
}

void MetadataProbeState::probe(const std::vector<InputFile>& files, const std::optional<QString>& exifTool) {
    if (!m_runs.empty() && m_runs.back()->id == m_latestRunID)
        stopRun(*m_runs.back());
    // A replaced run ends on its own; only the latest run's end is the end of probing.
    if (!exifTool) {
        m_latestKeys.clear();
        setSummaries({});
        setProbing(false);
        return;
    }

    QHash<QUuid, MetadataSummary> known;
    QHash<QUuid, QString> keys;
    std::vector<Pending> pending;
    for (const InputFile& file : files) {
        if (!file.fileKind.is<FileKind::Image>())
            continue;
        const QString key = cacheKey(file);
        keys.insert(file.id, key);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            known.insert(file.id, *cached);
        else
            pending.push_back({file.id, file.sourceURL, key});
    }
    m_latestKeys = std::move(keys);
    setSummaries(std::move(known));
    if (pending.empty()) {
        setProbing(false);
        return;
    }

    auto run = std::make_unique<ProbeRun>();
    run->id = ++m_latestRunID;
    run->exifTool = *exifTool;
    run->pending = std::move(pending);
    run->limit = std::max(1, m_maxConcurrentProbes);
    ProbeRun& started = *run;
    m_runs.push_back(std::move(run));
    setProbing(true);
    while (started.running < started.limit && started.next < started.pending.size())
        startNext(started);
}

void MetadataProbeState::cancel() {
    if (!m_runs.empty() && m_runs.back()->id == m_latestRunID)
        stopRun(*m_runs.back());
    setProbing(false);
}

void MetadataProbeState::stopRun(ProbeRun& run) {
    if (run.cancelled)
        return;
    run.cancelled = true;
    // The processes are ended; their answers, if any arrive, are still kept.
    for (const JobHandle& job : run.jobs)
        job.requestStop();
}

void MetadataProbeState::startNext(ProbeRun& run) {
    const std::size_t index = run.next++;
    const Pending item = run.pending[index];
    ++run.running;
    const quint64 runID = run.id;
    run.jobs.insert(index,
                    m_jobs.run(
                        [runner = m_runner, exifTool = run.exifTool, item](std::stop_token stop) {
                            return Answer{item.id, item.key, readMetadata(*runner, exifTool, item.url, stop)};
                        },
                        [this, runID, index](Answer answer) { received(runID, index, std::move(answer)); }));
}

void MetadataProbeState::received(quint64 runID, std::size_t index, Answer answer) {
    const auto found =
        std::find_if(m_runs.begin(), m_runs.end(), [&](const auto& run) { return run->id == runID; });
    if (found == m_runs.end())
        return;
    ProbeRun& run = **found;
    run.jobs.remove(index);
    --run.running;

    if (answer.summary) {
        m_cache.insert(answer.key, *answer.summary);
        // Only for a file the latest probe still asks about in this version: an older run's answer
        // must not bring back a removed file or stand for a changed one.
        const auto shown = m_summaries.constFind(answer.id);
        if (m_latestKeys.value(answer.id) == answer.key &&
            (shown == m_summaries.cend() || *shown != *answer.summary)) {
            QHash<QUuid, MetadataSummary> summaries = m_summaries;
            summaries.insert(answer.id, *answer.summary);
            setSummaries(std::move(summaries));
        }
    }

    if (!run.cancelled && run.next < run.pending.size()) {
        startNext(run);
        return;
    }
    if (run.running > 0)
        return;
    const bool latest = run.id == m_latestRunID && !run.cancelled;
    m_runs.erase(found);
    if (latest)
        setProbing(false);
}

void MetadataProbeState::setSummaries(QHash<QUuid, MetadataSummary> summaries) {
    if (summaries == m_summaries)
        return;
    m_summaries = std::move(summaries);
    Q_EMIT summariesChanged();
}

void MetadataProbeState::setProbing(bool probing) {
    if (probing == m_isProbing)
        return;
    m_isProbing = probing;
    Q_EMIT isProbingChanged();
}

} // namespace quorvelle
