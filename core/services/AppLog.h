#pragma once

#include <QLoggingCategory>
#include <chrono>

namespace quorvelle {

// A performance interval or event in the technical log, at debug level under its own category.
class Signposter {
public:
    explicit Signposter(const char* categoryName) : m_category(categoryName, QtInfoMsg) {}

    const QLoggingCategory& category() const { return m_category; }

    // Logs the interval's begin now and its end, with the elapsed time, when destroyed.
    class Interval {
    public:
        Interval(const Signposter& owner, const char* name);
        ~Interval();
        Interval(const Interval&) = delete;
        Interval& operator=(const Interval&) = delete;

    private:
        const Signposter& m_owner;
        const char* m_name;
        std::chrono::steady_clock::time_point m_start;
    };

    [[nodiscard]] Interval interval(const char* name) const { return Interval(*this, name); }
    void event(const char* name) const;

private:
    QLoggingCategory m_category;
};

// The application's loggers and signposters, all under "com.harvik.Quorvelle", each made once on first
// use (safely from any thread) and shared.
namespace AppLog {
const QLoggingCategory& app();
const QLoggingCategory& fileQueue();
const QLoggingCategory& homebrew();
const QLoggingCategory& execution();
} // namespace AppLog

namespace AppSignposts {
const Signposter& fileScan();
const Signposter& probe();
const Signposter& pipelineCompile();
const Signposter& previewPublish();
const Signposter& toolStatus();
const Signposter& execution();
const Signposter& recipeLibrary();
const Signposter& launch();
} // namespace AppSignposts

} // namespace quorvelle
