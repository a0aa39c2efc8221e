#pragma once

#include "ui/kit/FilePanelFolders.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quorvelle::ui {

// An open panel: its title, what its default button reads, and what may be chosen. The title is a short
// name, as the desktop's dialogs have; an explanation belongs in the window that opens the panel.
struct OpenPanelRequest {
    FilePanelKind kind = FilePanelKind::addFiles; // which folder it opens in
    QString title;
    QString prompt;
    bool choosesFolders = false; // folders instead of files
    bool allowsMultiple = false;
    QStringList nameFilters; // empty: any file
    bool showsHiddenFiles = false;
    // The path as chosen, a link kept rather than resolved to its target (a program found through its
    // link, as Homebrew's brew is).
    bool keepsLinks = false;
    friend bool operator==(const OpenPanelRequest&, const OpenPanelRequest&) = default;
};

struct SavePanelRequest {
    FilePanelKind kind = FilePanelKind::report;
    QString title;
    QString prompt;
    QString suggestedName;
    QString defaultSuffix; // added when the chosen name has none
    QStringList nameFilters;
    friend bool operator==(const SavePanelRequest&, const SavePanelRequest&) = default;
};

// Modal file panels, behind an interface so a test can answer them in advance.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen paths in the panel's order; empty when cancelled.
    virtual QStringList open(QWidget* parent, const OpenPanelRequest& request) = 0;
    // The chosen path; nothing when cancelled.
    virtual std::optional<QString> save(QWidget* parent, const SavePanelRequest& request) = 0;
};

// The desktop's panels, each opened in the folder its kind was last used in (see FilePanelFolders).
class SystemFileDialogs final : public FileDialogs {
public:
    QStringList open(QWidget* parent, const OpenPanelRequest& request) override;
    std::optional<QString> save(QWidget* parent, const SavePanelRequest& request) override;

private:
    FilePanelFolders m_folders;
};

} // namespace quorvelle::ui
