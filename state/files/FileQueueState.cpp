#include "state/files/FileQueueState.h"

#include "core/probes/ImageProbe.h"
#include "core/services/AppLog.h"
#include "core/text/PathNames.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/files/SourceChanges.h"
#include "state/jobs/WorkerGroup.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace quorvelle {

namespace {

using Outcome = std::pair<QUuid, ProbeOutcome>;

// A folder to read rather than a file to queue. Linux has no packages, so every folder is read; a
// link, even to a folder, is queued as itself, as the folder reader treats links below a root.
bool isExpandableFolder(const std::filesystem::path& url) {
    struct stat info {};
    return ::lstat(url.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file read short of memory (Qt's MIME database, read on first use, is large) is queued saying
// so, never left out or left as an empty entry in its batch.
InputFile readInputFile(const std::filesystem::path& url) {
    try {
        return InputFile::initFromURL(url);
    } catch (const std::bad_alloc&) {
    }
    InputFile input;
    input.id = QUuid::createUuid();
    input.sourceURL = url;
    // The same key a normal read gives, so duplicates are still told apart.
    try {
        input.identityKey = DuplicateFilter::identityKey(url);
    } catch (const std::bad_alloc&) {
        input.identityKey = keyText(url);
    }
    input.displayName = displayText(url.filename());
    input.status = FileStatus::failed(notEnoughMemorySentence());
    return input;
}

// Reading a file's metadata waits on the file system, so a batch is read by a few threads at once;
// the files keep the batch's order.
std::vector<InputFile> buildInputFiles(const FileBatch& batch, WorkThreads& pool) {
    constexpr std::size_t readers = 4;
    std::vector<InputFile> built(batch.size());
    std::atomic<std::size_t> next = 0;
    runOnThreads(&pool, std::min(readers, batch.size()), [&] {
        for (std::size_t i = next++; i < batch.size(); i = next++)
            built[i] = readInputFile(batch[i]);
    });
    return built;
}

// One statx a file, shared among a few threads: a large queue takes a fraction of the time one thread
// would. A file still being probed is read as it is now already. Whether each file changed; cut short
// by a stop.
std::vector<char> changedOnDisk(const std::vector<InputFile>& files, WorkThreads& pool,
                                std::stop_token stop) {
    std::vector<char> changed(files.size(), 0);
    std::atomic<std::size_t> next = 0;
    constexpr std::size_t chunk = 1024;
    const std::size_t threads = std::clamp<std::size_t>(files.size() / (4 * chunk), 1, 8);
    runOnThreads(&pool, threads, [&] {
        for (std::size_t from = next.fetch_add(chunk); from < files.size() && !stop.stop_requested();
             from = next.fetch_add(chunk))
            for (std::size_t index = from; index < std::min(from + chunk, files.size()); ++index)
                changed[index] =
                    !files[index].status.is<FileStatus::Probing>() && isChangedOnDisk(files[index]);
    });
    return changed;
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
    : QObject(parent), m_probe(std::move(probe)) {
    connect(&m_sourceWatch, &SourceWatch::changed, this, &FileQueueState::rereadTouched);
    m_outcomeTimer.setSingleShot(true);
    connect(&m_outcomeTimer, &QTimer::timeout, this, &FileQueueState::applyProbeOutcomes);
}

FileQueueState::~FileQueueState() = default;

const InputFile* FileQueueState::file(const QUuid& id) const {
    const auto row = m_rowIndexByID.constFind(id);
    return row == m_rowIndexByID.constEnd() ? nullptr : &(*m_files)[static_cast<std::size_t>(*row)];
}

QueuedKinds FileQueueState::queuedKinds() const {
    QueuedKinds queued;
    queued.fileCount = static_cast<qsizetype>(m_files->size());
    queued.kinds.reserve(m_kindCounts.size());
    for (const KindCount& kind : m_kindCounts)
        queued.kinds.push_back({file(kind.first), kind.count});
    return queued;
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
        std::vector<InputFile>& files = mutableFiles();
        const std::size_t before = files.size();
        for (InputFile& file : built) {
            if (m_duplicateFilter.seen.contains(file.identityKey))
                continue;
            m_duplicateFilter.seen.insert(file.identityKey);
            m_rowIndexByID.insert(file.id, static_cast<qsizetype>(files.size()));
            m_sourceWatch.add(file.sourceURL, file.identity.has_value());
            if (file.status.is<FileStatus::Probing>())
                probes.push_back({file.id, file.sourceURL, file.fileKind});
            countKind(file);
            files.push_back(std::move(file));
        }
        if (files.size() != before)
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
        [this](Outcome&& outcome) { takeProbeOutcome(outcome.first, std::move(outcome.second)); },
        [this, id] {
            // The batch's last results are in before the ingest moves on.
            applyProbeOutcomes();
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
        << QStringLiteral("Ingest finished; queue has %1 file(s)").arg(m_files->size());
    for (const InputFile& file : *m_files)
        if (const auto* failed = std::get_if<FileStatus::Failed>(&file.status.value))
            qCInfo(AppLog::fileQueue()).noquote()
                << QStringLiteral("%1: %2").arg(file.displayName, failed->message);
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
    const bool hadFiles = !m_files->empty();
    const bool hadLeftOut = m_leftOutFileCount > 0;
    // A reader may still hold the files; the queue starts a list of its own.
    m_files = std::make_shared<std::vector<InputFile>>();
    m_kindCounts.clear();
    m_pendingOutcomes.clear();
    m_leftOutFileCount = 0;
    m_duplicateFilter.seen.clear();
    m_rowIndexByID.clear();
    m_sourceWatch.clear();
    if (hadFiles)
        Q_EMIT filesRemoved();
    if (hadFiles || hadLeftOut)
        Q_EMIT filesChanged();
    setSelection({});
}

void FileQueueState::removeFiles(const QSet<QUuid>& ids) {
    if (ids.isEmpty() || isLocked())
        return;
    const std::size_t before = m_files->size();
    if (std::ranges::none_of(*m_files, [&](const InputFile& file) { return ids.contains(file.id); }))
        return setSelection(m_selection - ids);
    std::erase_if(mutableFiles(), [&](const InputFile& file) {
        if (!ids.contains(file.id))
            return false;
        m_duplicateFilter.seen.remove(file.identityKey);
        m_sourceWatch.remove(file.sourceURL);
        return true;
    });
    rebuildRowIndex();
    rebuildKindCounts();
    if (m_files->size() != before) {
        Q_EMIT filesRemoved();
        Q_EMIT filesChanged();
    }
    setSelection(m_selection - ids);
}

// The first result since the last batch starts the wait for the next one: none if the last batch
// was long enough ago, so a lone result shows at the next turn of the event loop.
void FileQueueState::takeProbeOutcome(QUuid fileID, ProbeOutcome outcome) {
    m_pendingOutcomes.emplace_back(fileID, std::move(outcome));
    if (m_outcomeTimer.isActive())
        return;
    const auto since = std::chrono::milliseconds(
        m_sinceOutcomesApplied.isValid() ? m_sinceOutcomesApplied.elapsed() : outcomeBatchInterval.count());
    m_outcomeTimer.start(std::max(outcomeBatchInterval - since, std::chrono::milliseconds(0)));
}

// An outcome for a file no longer queued (removed, or the queue cleared) is dropped, and so is one
// that changes nothing.
void FileQueueState::applyProbeOutcomes() {
    m_outcomeTimer.stop();
    if (m_pendingOutcomes.empty())
        return;
    const auto outcomes = std::exchange(m_pendingOutcomes, {});
    m_sinceOutcomesApplied.start();
    std::vector<qsizetype> changed;
    for (const auto& [fileID, outcome] : outcomes) {
        const InputFile* file = this->file(fileID);
        if (!file)
            continue;
        InputFile updated = withProbeOutcome(*file, outcome);
        if (updated == *file)
            continue;
        const qsizetype row = m_rowIndexByID.value(fileID);
        mutableFiles()[static_cast<std::size_t>(row)] = std::move(updated);
        changed.push_back(row);
    }
    if (changed.empty())
        return;
    std::ranges::sort(changed);
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    QList<QUuid> ids;
    ids.reserve(static_cast<qsizetype>(changed.size()));
    for (const qsizetype row : changed)
        ids.append((*m_files)[static_cast<std::size_t>(row)].id);
    Q_EMIT filesUpdated(ids);
    Q_EMIT filesChanged();
}

void FileQueueState::settleUnprobedFiles() {
    const auto probing = [](const InputFile& file) { return file.status.is<FileStatus::Probing>(); };
    if (std::ranges::none_of(*m_files, probing))
        return;
    QList<QUuid> ids;
    for (InputFile& file : mutableFiles()) {
        if (!probing(file))
            continue;
        file.status = FileStatus::ready();
        ids.append(file.id);
    }
    Q_EMIT filesUpdated(ids);
    Q_EMIT filesChanged();
}

std::optional<bool> FileQueueState::rereadChangedSources(std::function<void(bool found)> checked) {
    if (m_files->size() <= m_sourcesCheckedOnTheSpot)
        return rereadFound(*m_files, changedOnDisk(*m_files, m_workers, {}));
    // A large queue would hold the window for as long as its statx calls take.
    m_jobs.run([files = sharedFiles(), pool = &m_workers](
                   std::stop_token stop) { return std::pair(files, changedOnDisk(*files, *pool, stop)); },
               [this, checked = std::move(checked)](
                   std::pair<std::shared_ptr<const std::vector<InputFile>>, std::vector<char>> result) {
                   checked(rereadFound(*result.first, result.second));
               });
    return std::nullopt;
}

bool FileQueueState::rereadFound(const std::vector<InputFile>& checked,
                                 const std::vector<char>& changedOnDisk) {
    std::vector<InputFile> changed;
    bool changedSince = false;
    for (std::size_t index = 0; index < checked.size(); ++index) {
        if (!changedOnDisk[index])
            continue;
        // A file removed since, or being probed (read as it is now already), is left.
        const InputFile* file = this->file(checked[index].id);
        if (!file || file->status.is<FileStatus::Probing>())
            continue;
        if (m_rereading.contains(file->id)) {
            m_rereadAfter.insert(file->id);
            continue;
        }
        changedSince = changedSince || (file != &checked[index] && *file != checked[index]);
        changed.push_back(*file);
    }
    const bool found = !changed.empty() || !m_rereadAfter.isEmpty();
    // A file that changed in the queue since it was checked is checked again as it is now.
    if (!changed.empty())
        reread(std::move(changed), changedSince);
    return found;
}

void FileQueueState::rereadTouched(const QSet<QString>& paths) {
    // The few paths in the files' own bytes, so that no file's path is decoded or split to be looked up.
    std::set<std::string, std::less<>> touchedPaths;
    for (const QString& path : paths)
        touchedPaths.insert(QFile::encodeName(path).toStdString());
    const auto isTouched = [&](const std::string& path) {
        if (touchedPaths.contains(path))
            return true;
        const std::size_t slash = path.rfind('/');
        return slash != std::string::npos &&
               touchedPaths.contains(std::string_view(path).substr(0, std::max<std::size_t>(slash, 1)));
    };
    std::vector<InputFile> touched;
    for (const InputFile& file : *m_files) {
        if (file.status.is<FileStatus::Probing>() || !isTouched(file.sourceURL.native()))
            continue;
        if (m_rereading.contains(file.id))
            m_rereadAfter.insert(file.id);
        else
            touched.push_back(file);
    }
    if (!touched.empty())
        reread(std::move(touched), true);
}

// Read again as when added: the file's own facts on a worker, then the probe of its kind.
void FileQueueState::reread(std::vector<InputFile> files, bool onlyChanged) {
    const bool wasRereading = isRereading();
    QSet<QUuid> ids;
    for (const InputFile& file : files)
        ids.insert(file.id);
    m_rereading.unite(ids);
    const int limit = m_maxConcurrentProbes;
    m_jobs.run(
        [files = std::move(files), onlyChanged, limit, probe = m_probe,
         pool = &m_workers](std::stop_token stop) {
            std::vector<InputFile> fresh;
            std::vector<ProbeItem> probes;
            for (const InputFile& file : files) {
                if (onlyChanged && !isChangedOnDisk(file))
                    continue;
                fresh.push_back(readAgain(file));
                if (fresh.back().status.is<FileStatus::Probing>())
                    probes.push_back({file.id, fresh.back().sourceURL, fresh.back().fileKind});
            }
            std::mutex merging;
            runProbeBatch(
                probes, limit, stop,
                [&](const QUuid& id, ProbeOutcome outcome) {
                    const std::lock_guard lock(merging);
                    const auto file = std::ranges::find(fresh, id, &InputFile::id);
                    *file = withProbeOutcome(std::move(*file), outcome);
                },
                probe, pool);
            // A probe a stop kept from starting leaves its file as it was.
            std::erase_if(fresh, [](const InputFile& file) { return file.status.is<FileStatus::Probing>(); });
            return fresh;
        },
        [this, ids](std::vector<InputFile> fresh) {
            applyReread(fresh);
            m_rereading.subtract(ids);
            // What changed again while it was read (a file still being written, whose later writes
            // came before its watch was renewed) is read once more, unless another read has it.
            QSet<QUuid> read;
            for (const InputFile& file : fresh)
                read.insert(file.id);
            std::vector<InputFile> again;
            for (const QUuid& id : ids) {
                const bool noted = m_rereadAfter.remove(id);
                if (m_rereading.contains(id))
                    continue;
                const InputFile* file = this->file(id);
                if (file && (noted || (read.contains(id) && isChangedOnDisk(*file))))
                    again.push_back(*file);
            }
            if (!again.empty())
                return reread(std::move(again), true);
            if (!isRereading())
                Q_EMIT isRereadingChanged();
        });
    if (!wasRereading)
        Q_EMIT isRereadingChanged();
}

void FileQueueState::applyReread(const std::vector<InputFile>& fresh) {
    bool changed = false;
    bool kindChanged = false;
    for (const InputFile& file : fresh) {
        const auto row = m_rowIndexByID.constFind(file.id);
        if (row == m_rowIndexByID.constEnd())
            continue; // removed, or the queue cleared, meanwhile
        // A file written anew by rename ended its own watch.
        if (file.identity)
            m_sourceWatch.renew(file.sourceURL);
        if ((*m_files)[*row] == file)
            continue;
        kindChanged = kindChanged || (*m_files)[*row].fileKind != file.fileKind;
        mutableFiles()[*row] = file;
        changed = true;
    }
    // A file replaced by one of another kind moves between the counts.
    if (kindChanged)
        rebuildKindCounts();
    if (changed)
        Q_EMIT sourcesReread();
}

void FileQueueState::rebuildRowIndex() {
    m_rowIndexByID.clear();
    m_rowIndexByID.reserve(static_cast<qsizetype>(m_files->size()));
    for (std::size_t row = 0; row < m_files->size(); ++row)
        m_rowIndexByID.insert((*m_files)[row].id, static_cast<qsizetype>(row));
}

void FileQueueState::countKind(const InputFile& file) {
    const auto counted = std::ranges::find(m_kindCounts, file.fileKind, &KindCount::kind);
    if (counted == m_kindCounts.end())
        m_kindCounts.push_back({file.fileKind, 1, file.id});
    else
        ++counted->count;
}

void FileQueueState::rebuildKindCounts() {
    m_kindCounts.clear();
    for (const InputFile& file : *m_files)
        countKind(file);
}

// Copy on write: a list a reader still shares is copied before the queue changes it.
std::vector<InputFile>& FileQueueState::mutableFiles() {
    if (m_files.use_count() > 1)
        m_files = std::make_shared<std::vector<InputFile>>(*m_files);
    return *m_files;
}

} // namespace quorvelle
