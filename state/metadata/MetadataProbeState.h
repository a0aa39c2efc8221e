#pragma once

#include "core/files/InputFile.h"
#include "execution/operations/MetadataSummary.h"
#include "execution/process/ProcessRunning.h"
#include "state/jobs/BackgroundJobs.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <deque>
#include <filesystem>
#include <functional>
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

    // ExifTool processes run at once; reads under way when it changes keep going.
    int maxConcurrentProbes() const { return m_maxConcurrentProbes; }
    void setMaxConcurrentProbes(int limit) { m_maxConcurrentProbes = limit; }

    // Describes these files: cached answers at once, the other images read with ExifTool (nothing
    // without an executable). Replaces the request of an earlier call: its reads of images still
    // asked for go on, the others are ended.
    void probe(const std::vector<InputFile>& files, const std::optional<QString>& exifTool);
    // Ends every read; what is known stays.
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
    // One ExifTool process under way. A read no request wants any more is ended; its answer, if
    // one still comes, is cached all the same.
    struct Read {
        quint64 id = 0;
        QString key;
        bool wanted = true;
        JobHandle job;
    };
    struct Answer {
        QUuid id;
        QString key;
        std::optional<MetadataSummary> summary;
    };

    void startWaiting();
    void received(quint64 readID, Answer answer);
    void endReads(const std::function<bool(const Read&)>& unwanted);
    void settleProbing();
    void setSummaries(QHash<QUuid, MetadataSummary> summaries);
    void setProbing(bool probing);

    const std::shared_ptr<ProcessRunning> m_runner;
    QHash<QUuid, MetadataSummary> m_summaries;
    bool m_isProbing = false;
    QHash<QString, MetadataSummary> m_cache;
    QHash<QUuid, QString> m_latestKeys; // the images of the latest request, with their keys
    QString m_exifTool;                 // the latest request's
    std::deque<Pending> m_waiting;      // of the latest request, not yet started
    std::vector<Read> m_reads;          // under way
    quint64 m_lastReadID = 0;
    int m_maxConcurrentProbes = 3;
    BackgroundJobs m_jobs{this}; // last: its end waits for the workers
};

} // namespace quorvelle
