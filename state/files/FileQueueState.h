#pragma once

#include "core/files/DuplicateFilter.h"
#include "core/files/FolderScanner.h"
#include "core/files/InputFile.h"
#include "state/files/FileProbes.h"
#include "state/jobs/BackgroundJobs.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvelle {

class DiagnosticsLog;

// The queue of input files every other part reads. Dropped or chosen files and folders become
// queued files: folders are read in batches of 64, files already queued are dropped by identity,
// and each batch is probed (a bounded number at once) before the next is taken, so the list fills in
// while a large folder is still being read. Nothing is persisted.
class FileQueueState : public QObject {
    Q_OBJECT
public:
    using LockTest = std::function<bool()>;
    static constexpr std::size_t scanBatchSize = 64;

    // `probe` reads one file's facts (on a worker); tests put a stand-in there for timing.
    explicit FileQueueState(ProbeFunction probe = probeFile, QObject* parent = nullptr);
    ~FileQueueState() override;

    const std::vector<InputFile>& files() const { return m_files; }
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

Q_SIGNALS:
    void filesChanged();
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

    void advance(const QUuid& ingestID);
    void readRoot(Ingest& ingest, std::filesystem::path root);
    void build(Ingest& ingest, FileBatch batch);
    void admit(Ingest& ingest, std::vector<InputFile> built);
    void finishIngest(const QUuid& ingestID);
    void applyProbeOutcome(const QUuid& fileID, const ProbeOutcome& outcome);
    void settleUnprobedFiles();
    void rebuildRowIndex();
    void setActiveIngestCount(int count);
    bool isLocked() const { return m_isLocked(); }

    const ProbeFunction m_probe;
    std::vector<InputFile> m_files;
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
    WorkThreads m_workers{256};    // the probes' and the input files' reading threads, kept for reuse
    BackgroundJobs m_jobs{this};   // last: its end waits for the workers before the fields go
};

} // namespace quorvelle
