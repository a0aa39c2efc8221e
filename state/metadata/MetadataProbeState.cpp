/*
 * Finds out what metadata images hold by running ExifTool in background jobs and caching the
 * answers. probe() sorts the images into cached, already being read and waiting; startWaiting()
 * turns waiting ones into reads up to the limit, and received() takes a finished read off the
 * list, stores its answer and starts the next. Only readMetadata() runs on a worker; the rest
 * shares the members without a lock, so it must stay on one thread.
 */
#include "state/metadata/MetadataProbeState.h"

#include "core/text/PathNames.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace quorvelle {

namespace {

// One ExifTool run; nothing when it cannot start, fails or answers with something unreadable.
std::optional<MetadataSummary> readMetadata(ProcessRunning& runner, const QString& exifTool,
                                            const std::filesystem::path& path, std::stop_token stop) {
    ToolInvocation invocation;
    invocation.executableURL = exifTool;
    // The path is absolute, so ExifTool never takes it for an option.
    invocation.arguments = {QStringLiteral("-json"), QStringLiteral("-G"), keyText(path)};
    invocation.environment = ToolInvocation::defaultEnvironment();
    const auto result = runner.run(invocation, stop);
    // A missing result, an abnormal end and a nonzero exit all count as no answer. received()
    // caches nothing then, so a later probe() of the same image reads it again.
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
    // The shortest form drops an empty fraction: 12500 ms gives "12.5" and stays, while 12000 ms
    // gives "12" and becomes "12.0" below.
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return file.identityKey + QLatin1Char('|') + text;
}

void MetadataProbeState::probe(const std::vector<InputFile>& files, const std::optional<QString>& exifTool) {
    if (!exifTool) {
        cancel();
        // With no keys left, an ended read that still answers can fill the cache but cannot bring
        // a summary back.
        m_latestKeys.clear();
        setSummaries({});
        return;
    }
    if (*exifTool != m_exifTool)
        endReads([](const Read&) { return true; }); // another ExifTool's answers may differ
    m_exifTool = *exifTool;

    QHash<QUuid, MetadataSummary> known;
    QHash<QUuid, QString> keys;
    std::deque<Pending> pending;
    QSet<QString> pendingKeys;
    for (const InputFile& file : files) {
        if (!file.fileKind.is<FileKind::Image>())
            continue;
        const QString key = cacheKey(file);
        keys.insert(file.id, key);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            known.insert(file.id, *cached);
        else if (!pendingKeys.contains(key)) {
            // Files with the same key share one read. The second is not queued, but it is in keys,
            // so received() gives it the summary too.
            pendingKeys.insert(key);
            pending.push_back({file.id, file.sourceURL, key});
        }
    }
    // Reads of images still asked for go on and are not started again; the others end.
    endReads([&](const Read& read) { return !pendingKeys.contains(read.key); });
    // Ended reads are left out: an image whose read was stopped and which is now wanted again
    // needs a new one.
    QSet<QString> underWay;
    for (const Read& read : m_reads)
        if (read.wanted)
            underWay.insert(read.key);
    std::erase_if(pending, [&](const Pending& item) { return underWay.contains(item.key); });

    // Keys and queue are replaced before summariesChanged is emitted, so a directly connected slot
    // finds the state of the new request.
    m_latestKeys = std::move(keys);
    m_waiting = std::move(pending);
    setSummaries(std::move(known));
    startWaiting();
    settleProbing();
}

// m_latestKeys stays, so a read that finishes in spite of the stop can still add its summary.
void MetadataProbeState::cancel() {
    m_waiting.clear();
    endReads([](const Read&) { return true; });
    settleProbing();
}

// An ended read stays in m_reads until its answer arrives in received(), but no longer counts
// towards the limit or the probing flag.
void MetadataProbeState::endReads(const std::function<bool(const Read&)>& unwanted) {
    for (Read& read : m_reads)
        if (read.wanted && unwanted(read)) {
            read.wanted = false;
            read.job.requestStop();
        }
}

void MetadataProbeState::startWaiting() {
    // A limit of zero or less still lets one read run; otherwise waiting images would never start
    // and probing would never end.
    const int limit = std::max(1, m_maxConcurrentProbes);
    int running =
        int(std::count_if(m_reads.begin(), m_reads.end(), [](const Read& read) { return read.wanted; }));
    for (; running < limit && !m_waiting.empty(); ++running) {
        const Pending item = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Reads are told apart by number because an ended read and its replacement can have the
        // same key.
        const quint64 readID = ++m_lastReadID;
        m_reads.push_back({readID, item.key, true, {}});
        // Started after the read is listed: an answer is never delivered before this returns.
        m_reads.back().job = m_jobs.run(
            [runner = m_runner, exifTool = m_exifTool, item](std::stop_token stop) {
                // The worker uses only what the closure copied, never this object's members, which
                // may change meanwhile.
                return Answer{item.id, item.key, readMetadata(*runner, exifTool, item.url, stop)};
            },
            [this, readID](Answer answer) { received(readID, std::move(answer)); });
    }
}

void MetadataProbeState::received(quint64 readID, Answer answer) {
    // Taken off the list first, so that startWaiting() below finds the place free.
    std::erase_if(m_reads, [&](const Read& read) { return read.id == readID; });
    if (answer.summary) {
        m_cache.insert(answer.key, *answer.summary);
        // Only for files the latest request asks about in this version: an older request's answer
        // must not bring back a removed file or stand for a changed one.
        QHash<QUuid, MetadataSummary> summaries = m_summaries;
        for (auto file = m_latestKeys.cbegin(); file != m_latestKeys.cend(); ++file)
            if (file.value() == answer.key)
                summaries.insert(file.key(), *answer.summary);
        setSummaries(std::move(summaries));
    }
    startWaiting();
    settleProbing();
}

void MetadataProbeState::settleProbing() {
    setProbing(!m_waiting.empty() ||
               std::any_of(m_reads.begin(), m_reads.end(), [](const Read& read) { return read.wanted; }));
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
