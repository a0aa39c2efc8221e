#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorvelle::test {

// The lines logged under one category (for example "com.harvik.Quorvelle.App") while it lives, from
// any thread. One at a time.
class LogCapture {
public:
    explicit LogCapture(QString category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace quorvelle::test
