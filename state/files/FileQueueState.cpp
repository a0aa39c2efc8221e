#include "state/files/FileQueueState.h"

#include "core/services/AppLog.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/jobs/WorkerGroup.h"

#include <atomic>
#include <sys/stat.h>

namespace quorvelle {

namespace {

using Outcome = std::pair<QUuid, ProbeOutcome>;

// A folder to read rather than a file to queue. Linux has no packages, so every folder is read; a
// link, even to a folder, is queued as itself, as the folder reader treats links below a root.
bool isExpandableFolder(const std::filesystem::path& url) {
    struct stat info {};
    return ::lstat(url.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reading a file's metadata waits on the file system, so a batch is read by a few threads at once;
// the files keep the batch's order.
std::vector<InputFile> buildInputFiles(const FileBatch& batch, WorkThreads& pool) {
    constexpr std::size_t readers = 4;
    std::vector<InputFile> built(batch.size());
    std::atomic<std::size_t> next = 0;
    runOnThreads(&pool, std::min(readers, batch.size()), [&] {
        for (std::size_t i = next++; i < batch.size(); i = next++)
            built[i] = InputFile::initFromURL(batch[i]);
    });
    return built;
}

} // namespace

QString FileQueueState::leftOutSentence(qsizetype count) {
    return count == 1
               ? QStringLiteral("1 file was left out: it is in a folder nested too deeply for the system "
                                "to open.")
               : QStringLiteral("%1 files were left out: they are in folders nested too deeply for the "
                                "system to open.")
                     .arg(count);
}

FileQueueState::FileQueueState(ProbeFunction probe, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)) {}

FileQueueState::~FileQueueState() = default;

const InputFile* FileQueueState::file(const QUuid& id) const {
    const auto row = m_rowIndexByID.constFind(id);
    return row == m_rowIndexByID.constEnd() ? nullptr : &m_files[*row];
}

void FileQueueState::setSelection(QSet<QUuid> selection) {
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

void FileQueueState::setActiveIngestCount(int count) {
    if (count == m_activeIngestCount)
        return;
    m_activeIngestCount = count;
    Q_EMIT activeIngestCountChanged();
}

QUuid FileQueueState::ingest(std::vector<std::filesystem::path> roots) {
    if (roots.empty() || isLocked())
        return {};
    const QUuid id = QUuid::createUuid();
    Ingest& ingest = m_ingests[id];
    ingest.id = id;
    ingest.roots.assign(roots.begin(), roots.end());
    ingest.clearGeneration = m_clearGeneration;
    setActiveIngestCount(m_activeIngestCount + 1);
    qCInfo(AppLog::fileQueue()).noquote()
        << QStringLiteral("Ingest started with %1 root item(s)").arg(roots.size());
    // Like the task the ingest would be, the work starts once the caller has returned.
    QMetaObject::invokeMethod(
        this, [this, id] { advance(id); }, Qt::QueuedConnection);
    return id;
}

// The ingest's next move, whenever something it waits for has arrived: admit a made batch once the
// batch before is probed, start making the next batch, read the next root, or finish.
void FileQueueState::advance(const QUuid& ingestID) {
    const auto found = m_ingests.find(ingestID);
    if (found == m_ingests.end())
        return;
    Ingest& ingest = found->second;
    if (!ingest.probing && ingest.built) {
        std::vector<InputFile> built = std::move(*ingest.built);
        ingest.built.reset();
        admit(ingest, std::move(built));
        if (m_ingests.find(ingestID) == m_ingests.end())
            return;
    }
    if (ingest.cancelled) {
        // What is being made or waits once the probes have ended was taken before the cancel; it is
        // still admitted. Nothing else is.
        if (ingest.probing || ingest.building || ingest.built)
            return;
        ingest.reader.discard();
        return finishIngest(ingestID);
    }
    if (!ingest.building && !ingest.built && !ingest.batches.empty()) {
        FileBatch batch = std::move(ingest.batches.front());
        ingest.batches.pop_front();
        build(ingest, std::move(batch));
    }
    if (ingest.probing || ingest.building || ingest.built || ingest.readingRoot)
        return;
    if (!ingest.roots.empty()) {
        std::filesystem::path root = std::move(ingest.roots.front());
        ingest.roots.pop_front();
        return readRoot(ingest, std::move(root));
    }
    finishIngest(ingestID);
}

// A folder is read in batches while the batches before are built and probed; anything else is a
// batch of one. The check of the root is a file-system read, so it happens on the reader's thread.
void FileQueueState::readRoot(Ingest& ingest, std::filesystem::path root) {
    ingest.readingRoot = true;
    const QUuid id = ingest.id;
    // Written by the reader, read once it has ended.
    auto report = std::make_shared<ScanReport>();
    ingest.reader = m_jobs.runWithEvents<FileBatch>(
        [root = std::move(root), skipped = m_resultsFolderName, report](std::stop_token stop,
                                                                        const JobEvents<FileBatch>& batches) {
            if (!isExpandableFolder(root))
                return batches(FileBatch{root});
            *report = scanDroppedURLs(root, false, skipped, scanBatchSize, stop,
                                      [&](FileBatch batch) { batches(std::move(batch)); });
        },
        [this, id](FileBatch&& batch) {
            if (const auto found = m_ingests.find(id); found != m_ingests.end()) {
                found->second.batches.push_back(std::move(batch));
                advance(id);
            }
        },
        [this, id, report] {
            if (const auto found = m_ingests.find(id); found != m_ingests.end()) {
                found->second.readingRoot = false;
                found->second.leftOut += report->filesInFoldersTooDeep;
                advance(id);
            }
        });
}

// Input files are made on a worker (they read the file system), then admitted here.
void FileQueueState::build(Ingest& ingest, FileBatch batch) {
    ingest.building = true;
    const QUuid id = ingest.id;
    ingest.buildJob = m_jobs.run([pool = &m_workers, batch = std::move(batch)](
                                     std::stop_token) { return buildInputFiles(batch, *pool); },
                                 [this, id](std::vector<InputFile> built) {
                                     if (const auto found = m_ingests.find(id); found != m_ingests.end()) {
                                         found->second.building = false;
                                         found->second.built = std::move(built);
                                         advance(id);
                                     }
                                 });
}

// New files join the queue in order, those already queued dropped by identity, and the batch's
// files that need facts are probed before the ingest takes its next batch. A batch of an ingest that
// began before the last clear is dropped: the user emptied the list it was meant for.
void FileQueueState::admit(Ingest& ingest, std::vector<InputFile> built) {
    // The batch's limit is the one in force when it arrives, whatever observers of the append set.
    const int limit = m_maxConcurrentProbes;
    std::vector<ProbeItem> probes;
    if (ingest.clearGeneration == m_clearGeneration) {
        const std::size_t before = m_files.size();
        for (InputFile& file : built) {
            if (m_duplicateFilter.seen.contains(file.identityKey))
                continue;
            m_duplicateFilter.seen.insert(file.identityKey);
            m_rowIndexByID.insert(file.id, static_cast<qsizetype>(m_files.size()));
            if (file.status.is<FileStatus::Probing>())
                probes.push_back({file.id, file.sourceURL, file.fileKind});
            m_files.push_back(std::move(file));
        }
        if (m_files.size() != before)
            Q_EMIT filesChanged();
    }
    // An observer of the append may have cleared the queue already.
    if (probes.empty() || ingest.clearGeneration != m_clearGeneration)
        return;
    const QUuid id = ingest.id;
    ingest.probing = true;
    // A batch taken before a cancel still starts its first probes, but none beyond them.
    ingest.probeJob = m_jobs.runWithEvents<Outcome>(
        [pool = &m_workers, probes = std::move(probes), limit, probe = m_probe,
         cancelled = ingest.cancelled](std::stop_token stop, const JobEvents<Outcome>& outcomes) {
            std::stop_source stopped;
            if (cancelled)
                stopped.request_stop();
            runProbeBatch(
                probes, limit, cancelled ? stopped.get_token() : stop,
                [&](const QUuid& fileID, ProbeOutcome outcome) {
                    outcomes({fileID, std::move(outcome)});
                },
                probe, pool);
        },
        [this](Outcome&& outcome) { applyProbeOutcome(outcome.first, outcome.second); },
        [this, id] {
            if (const auto found = m_ingests.find(id); found != m_ingests.end()) {
                found->second.probing = false;
                advance(id);
            }
        });
}

void FileQueueState::finishIngest(const QUuid& ingestID) {
    const auto found = m_ingests.find(ingestID);
    if (found != m_ingests.end() && found->second.leftOut > 0 &&
        found->second.clearGeneration == m_clearGeneration) {
        const std::size_t leftOut = found->second.leftOut;
        m_leftOutFileCount += static_cast<qsizetype>(leftOut);
        if (m_diagnostics)
            m_diagnostics->record(QStringLiteral("Files"), QStringLiteral("FilesLeftOut"),
                                  leftOutSentence(static_cast<qsizetype>(leftOut)));
        Q_EMIT filesChanged();
    }
    m_ingests.erase(ingestID);
    setActiveIngestCount(std::max(m_activeIngestCount - 1, 0));
    if (m_activeIngestCount > 0)
        return;
    settleUnprobedFiles();
    qCInfo(AppLog::fileQueue()).noquote()
        << QStringLiteral("Ingest finished; queue has %1 file(s)").arg(m_files.size());
}

void FileQueueState::cancelIngest() {
    for (auto& [id, ingest] : m_ingests) {
        if (ingest.cancelled)
            continue;
        ingest.cancelled = true;
        ingest.reader.discard();
        ingest.batches.clear();
        ingest.probeJob.requestStop();
        // A batch made ahead while another was probed was never taken.
        if (ingest.probing) {
            ingest.buildJob.discard();
            ingest.building = false;
            ingest.built.reset();
        }
        // An ingest waiting only for its reader ends now; one with a batch in hand ends after it.
        QMetaObject::invokeMethod(
            this, [this, id] { advance(id); }, Qt::QueuedConnection);
    }
}

void FileQueueState::clear() {
    if (isLocked())
        return;
    cancelIngest();
    ++m_clearGeneration;
    const bool hadFiles = !m_files.empty();
    const bool hadLeftOut = m_leftOutFileCount > 0;
    m_files.clear();
    m_leftOutFileCount = 0;
    m_duplicateFilter.seen.clear();
    m_rowIndexByID.clear();
    if (hadFiles || hadLeftOut)
        Q_EMIT filesChanged();
    setSelection({});
}

void FileQueueState::removeFiles(const QSet<QUuid>& ids) {
    if (ids.isEmpty() || isLocked())
        return;
    const std::size_t before = m_files.size();
    std::erase_if(m_files, [&](const InputFile& file) {
        if (!ids.contains(file.id))
            return false;
        m_duplicateFilter.seen.remove(file.identityKey);
        return true;
    });
    rebuildRowIndex();
    if (m_files.size() != before)
        Q_EMIT filesChanged();
    setSelection(m_selection - ids);
}

// An outcome for a file no longer at its row (removed, or the queue cleared) is dropped.
void FileQueueState::applyProbeOutcome(const QUuid& fileID, const ProbeOutcome& outcome) {
    const auto row = m_rowIndexByID.constFind(fileID);
    if (row == m_rowIndexByID.constEnd() || *row >= static_cast<qsizetype>(m_files.size()) ||
        m_files[*row].id != fileID)
        return;
    InputFile updated = withProbeOutcome(m_files[*row], outcome);
    if (updated == m_files[*row])
        return;
    m_files[*row] = std::move(updated);
    Q_EMIT filesChanged();
}

void FileQueueState::settleUnprobedFiles() {
    for (InputFile& file : m_files) {
        if (!file.status.is<FileStatus::Probing>())
            continue;
        file.status = FileStatus::ready();
        Q_EMIT filesChanged();
    }
}

void FileQueueState::rebuildRowIndex() {
    m_rowIndexByID.clear();
    for (std::size_t row = 0; row < m_files.size(); ++row)
        m_rowIndexByID.insert(m_files[row].id, static_cast<qsizetype>(row));
}

} // namespace quorvelle
