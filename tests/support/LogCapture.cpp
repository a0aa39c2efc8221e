/*
 * Puts its own handler in place of Qt's process-wide one and keeps matching messages in shared
 * state, guarded by a mutex because messages may come from several threads.
 */
#include "support/LogCapture.h"

#include <mutex>

namespace quorvelle::test {
namespace {

std::mutex capturedMutex;
QString capturedCategory;
QStringList capturedLines;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const std::lock_guard lock(capturedMutex);
    if (context.category && capturedCategory == QLatin1String(context.category))
        capturedLines.append(message);
}

} // namespace

LogCapture::LogCapture(QString category) {
    {
        const std::lock_guard lock(capturedMutex);
        capturedCategory = std::move(category);
        capturedLines.clear();
    }
    // Installed only after the category is set and old lines are cleared, so no message meets the
    // earlier state.
    m_previous = qInstallMessageHandler(&capture);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(capturedMutex);
    return capturedLines;
}

} // namespace quorvelle::test
