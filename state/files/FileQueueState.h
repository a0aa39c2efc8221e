#pragma once

#include "core/files/DuplicateFilter.h"
#include "core/files/FolderScanner.h"
#include "core/files/InputFile.h"
#include "core/files/QueuedKinds.h"
#include "state/files/FileProbes.h"
#include "state/files/SourceWatch.h"
#include "state/jobs/BackgroundJobs.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvelle {

class DiagnosticsLog;

// The queue of input files every other part reads. Dropped or chosen files and folders become
// queued files: folders are read in batches of 64, files already queued are dropped by identity,
// and each batch is probed (a bounded number at once) before the next is taken, so the list fills in
// while a large folder is still being read. Probe results are applied in batches: those that arrived
// since the last batch, at most one batch every `outcomeBatchInterval`, so observers do their work
// once per batch rather than once per file. Nothing is persisted.
class FileQueueState : public QObject {
    Q_OBJECT
public:
    using LockTest = std::function<bool()>;
    static constexpr std::size_t scanBatchSize = 64;
    static constexpr std::chrono::milliseconds outcomeBatchInterval{50};

    // `probe` reads one file's facts (on a worker); tests put a stand-in there for timing.
    explicit FileQueueState(ProbeFunction probe = probeFile, QObject* parent = nullptr);
    ~FileQueueState() override;

    const std::vector<InputFile>& files() const { return *m_files; }
    // The same files, shared rather than copied: the queue copies them only if it changes while this
    // is still held, so a reader off the GUI thread sees them as they were.
    std::shared_ptr<const std::vector<InputFile>> sharedFiles() const { return m_files; }
    // How many files of each kind are queued, kept as files come and go; valid until the next change.
    QueuedKinds queuedKinds() const;
    // The queued file with that id, or null.
    const InputFile* file(const QUuid& id) const;
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(QSet<QUuid> selection);
    // Above 0 while files are still being added.
    int activeIngestCount() const { return m_activeIngestCount; }

    // Read by each probe batch when it starts.
    int maxConcurrentProbes() const { return m_maxConcurrentProbes; }
    void setMaxConcurrentProbes(int limit) { m_maxConcurrentProbes = limit; }
    // Asked before an ingest, a clear or a removal (answers false until one is installed).
    void setLockTest(LockTest isLocked) { m_isLocked = std::move(isLocked); }
    // The output folder name results are written under: folders of that name inside an added folder
    // hold earlier results and are not read (an added folder itself always is). Empty until set.
    void setResultsFolderName(const QString& name) { m_resultsFolderName = name.toStdString(); }

    // Files inside added folders that were left out since the last clear: their folders are nested
    // too deeply for the system to open. Each ingest that leaves some out records it in the
    // diagnostics, once, with leftOutSentence.
    qsizetype leftOutFileCount() const { return m_leftOutFileCount; }
    static QString leftOutSentence(qsizetype count);
    void setDiagnostics(DiagnosticsLog* diagnostics) { m_diagnostics = diagnostics; }

    // Starts adding the files and folders; the ingest's id, or a null id when refused (nothing given,
    // or locked).
    QUuid ingest(std::vector<std::filesystem::path> roots);
    // Every running ingest finishes the batch in hand and takes no further one.
    void cancelIngest();
    // Empties the queue and cancels the ingests; files they are still reading are not added.
    void clear();
    void removeFiles(const QSet<QUuid>& ids);

    // Queued files are read again when their sources change on disk (another file at the path, another
    // size or modification time, a file gone or back): the watch reports most changes as they happen;
    // this checks every file and reads again those it finds changed. Whether it found any, when the
    // queue is small enough to check on the spot; otherwise nothing: the files as they are now are
    // checked on workers, and `checked` follows on this thread with whether it found any (a file
    // removed meanwhile is left out, one changed meanwhile is checked again as it is now).
    std::optional<bool> rereadChangedSources(std::function<void(bool found)> checked);
    // Up to this many files are checked on the spot (one statx each).
    void setSourcesCheckedOnTheSpot(std::size_t count) { m_sourcesCheckedOnTheSpot = count; }
    // While files are read again; their new facts arrive with sourcesReread.
    bool isRereading() const { return !m_rereading.isEmpty(); }

Q_SIGNALS:
    // Once per change: a batch added, probe results applied, files removed or the queue cleared.
    void filesChanged();
    // Files read again differ from what was queued: their facts or status follow their sources. The
    // queue holds the same files, so this is not filesChanged (a finished run's results stay).
    void sourcesReread();
    void isRereadingChanged();
    // Just before filesChanged, when files left the queue (removed, or cleared).
    void filesRemoved();
    // Just before filesChanged, the files a batch of probe results changed, in queue order.
    void filesUpdated(const QList<QUuid>& ids);
    void selectionChanged();
    void activeIngestCountChanged();

private:
    // One ingest moves its batches through two stages: input files are made on a worker, then the
    // batch is admitted and probed. While one batch is probed the next is already being made, but it
    // is admitted only once the probes of the one before have ended.
    struct Ingest {
        QUuid id;
        std::deque<std::filesystem::path> roots; // not yet started
        quint64 clearGeneration = 0;             // the queue's, when the ingest started
        bool cancelled = false;
        bool readingRoot = false; // a root's reader has batches still to come
        JobHandle reader;
        std::deque<FileBatch> batches; // read, not yet taken
        bool building = false;
        JobHandle buildJob;
        std::optional<std::vector<InputFile>> built; // made, waiting for the probes before it
        bool probing = false;
        JobHandle probeJob;
        std::size_t leftOut = 0; // files in folders too deep to open, over the roots read so far
    };

    // How many queued files there are of one kind, and the first of them in queue order.
    struct KindCount {
        FileKind kind;
        qsizetype count = 0;
        QUuid first;
    };

    void advance(const QUuid& ingestID);
    void readRoot(Ingest& ingest, std::filesystem::path root);
    void build(Ingest& ingest, FileBatch batch);
    void admit(Ingest& ingest, std::vector<InputFile> built);
    void finishIngest(const QUuid& ingestID);
    // Every probe result goes through here: it waits for the next batch, which applies it to the file
    // still queued under that id, if any.
    void takeProbeOutcome(QUuid fileID, ProbeOutcome outcome);
    void applyProbeOutcomes();
    void settleUnprobedFiles();
    void rebuildRowIndex();
    void rereadTouched(const QSet<QString>& paths);
    // Reads again the files of `checked` found changed on disk that are still queued.
    bool rereadFound(const std::vector<InputFile>& checked, const std::vector<char>& changedOnDisk);
    // Reads the files again on a worker (those still as queued are left, when `onlyChanged`).
    void reread(std::vector<InputFile> files, bool onlyChanged);
    void applyReread(const std::vector<InputFile>& fresh);
    void countKind(const InputFile& file);
    void rebuildKindCounts();
    std::vector<InputFile>& mutableFiles();
    void setActiveIngestCount(int count);
    bool isLocked() const { return m_isLocked(); }

    const ProbeFunction m_probe;
    std::shared_ptr<std::vector<InputFile>> m_files = std::make_shared<std::vector<InputFile>>();
    std::vector<KindCount> m_kindCounts;
    std::vector<std::pair<QUuid, ProbeOutcome>> m_pendingOutcomes;
    QTimer m_outcomeTimer;
    QElapsedTimer m_sinceOutcomesApplied;

    QSet<QUuid> m_selection;
    int m_activeIngestCount = 0;
    DuplicateFilter m_duplicateFilter;
    QHash<QUuid, qsizetype> m_rowIndexByID;
    std::map<QUuid, Ingest> m_ingests;
    int m_maxConcurrentProbes = 6;
    LockTest m_isLocked = [] { return false; };
    std::string m_resultsFolderName;
    qsizetype m_leftOutFileCount = 0;
    DiagnosticsLog* m_diagnostics = nullptr;
    quint64 m_clearGeneration = 0; // raised by every clear
    SourceWatch m_sourceWatch;
    QSet<QUuid> m_rereading;     // being read again
    QSet<QUuid> m_rereadAfter;   // changed again while being read
    std::size_t m_sourcesCheckedOnTheSpot = 2048;
    WorkThreads m_workers{256};  // the probes' and the input files' reading threads, kept for reuse
    BackgroundJobs m_jobs{this}; // last: its end waits for the workers before the fields go
};

} // namespace quorvelle
