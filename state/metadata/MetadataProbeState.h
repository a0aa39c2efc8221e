#pragma once

#include "core/files/InputFile.h"
#include "execution/operations/MetadataSummary.h"
#include "execution/process/ProcessRunning.h"
#include "state/jobs/BackgroundJobs.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace quorvelle {

// What metadata the queued images hold, for the strip-metadata inspector: ExifTool reads each image
// once ("-json -G"), a bounded number at once, and each answer is remembered by the file's identity
// and modification time, so only new or changed images are read again. Never changes a file.
class MetadataProbeState : public QObject {
    Q_OBJECT
public:
    explicit MetadataProbeState(std::shared_ptr<ProcessRunning> runner, QObject* parent = nullptr);
    ~MetadataProbeState() override;

    // The answer for each queued image that has one, by file id.
    const QHash<QUuid, MetadataSummary>& summaries() const { return m_summaries; }
    bool isProbing() const { return m_isProbing; }
    // Images whose answer names at least one kind of metadata.
    int filesWithMetadataCount() const;

    // ExifTool processes one probe run starts at once; a run already under way keeps its limit.
    int maxConcurrentProbes() const { return m_maxConcurrentProbes; }
    void setMaxConcurrentProbes(int limit) { m_maxConcurrentProbes = limit; }

    // Describes these files: cached answers at once, the other images read with ExifTool (nothing
    // without an executable). Replaces the run of an earlier call.
    void probe(const std::vector<InputFile>& files, const std::optional<QString>& exifTool);
    // Stops the run: its processes are ended; what is known stays.
    void cancel();

    // The file's identity key, "|", and its modification time in seconds since 1970 ("…|12.5",
    // "…|0.0" when unknown).
    static QString cacheKey(const InputFile& file);

Q_SIGNALS:
    void summariesChanged();
    void isProbingChanged();

private:
    struct Pending {
        QUuid id;
        std::filesystem::path url;
        QString key;
    };
    struct ProbeRun {
        quint64 id = 0;
        QString exifTool;
        std::vector<Pending> pending;
        int limit = 3;
        std::size_t next = 0; // the next pending item to start
        int running = 0;
        bool cancelled = false;
        QHash<std::size_t, JobHandle> jobs; // by pending index, while running
    };
    struct Answer {
        QUuid id;
        QString key;
        std::optional<MetadataSummary> summary;
    };

    void startNext(ProbeRun& run);
    void received(quint64 runID, std::size_t index, Answer answer);
    void stopRun(ProbeRun& run);
    void setSummaries(QHash<QUuid, MetadataSummary> summaries);
    void setProbing(bool probing);

    const std::shared_ptr<ProcessRunning> m_runner;
    QHash<QUuid, MetadataSummary> m_summaries;
    bool m_isProbing = false;
    QHash<QString, MetadataSummary> m_cache;
    QHash<QUuid, QString> m_latestKeys; // the images of the latest probe, with their keys
    int m_maxConcurrentProbes = 3;
    quint64 m_latestRunID = 0;
    std::vector<std::unique_ptr<ProbeRun>> m_runs; // the latest and any cancelled ones still ending
    BackgroundJobs m_jobs{this};                   // last: its end waits for the workers
};

} // namespace quorvelle
