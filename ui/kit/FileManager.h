#pragma once

#include <QStringList>

namespace quorvelle::ui {

// Showing files in the desktop's file manager and opening them with their default application.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Selects the items in a file manager window; opens their folders where no file manager answers.
    virtual void reveal(const QStringList& paths) = 0;
    virtual void open(const QString& path) = 0;
};

class SystemFileManager final : public FileManager {
public:
    void reveal(const QStringList& paths) override;
    void open(const QString& path) override;
};

} // namespace quorvelle::ui
