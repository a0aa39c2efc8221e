#pragma once

#include "core/steps/ToolID.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvelle {
class RunState;
class ToolState;
} // namespace quorvelle

namespace quorvelle::ui {

class Clipboard;
class LinkButton;
class StatusBadge;
class WebLinks;

// One managed tool in the tool setup: its name, state badge and buttons, then its formula (or the
// distribution's package), versions, executable, what ImageMagick can write, the steps it unlocks, its
// licence and its project link. A tool the system supplies says that its package manager owns it, one
// that came with Quorvelle says so; one that is nowhere, with no Homebrew to install it, says how to get
// it on this system. Drawn from the tool state alone; the buttons only ask
// the sheet to confirm.
class ToolRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolRow)

public:
    ToolRow(ToolID tool, ToolState& tools, RunState& run, Clipboard& clipboard, WebLinks& webLinks,
            QWidget* parent = nullptr);

    ToolID tool() const { return m_tool; }

signals:
    void installClicked(ToolID tool);
    void updateClicked(ToolID tool);
    void removeClicked(ToolID tool);
    void whyBlockedClicked(const QStringList& dependents);

private:
    // A labeled row that is left out, label and all, while it has nothing to say.
    struct Detail {
        QLabel* label = nullptr;
        QLabel* value = nullptr;
        void show(const std::optional<QString>& text) const;
    };

    void refresh();
    void refreshSystemLines();
    Detail addDetail(const QString& label, const QString& objectName);
    QWidget* makeSystemHint(Clipboard& clipboard, WebLinks& webLinks);

    const ToolID m_tool;
    ToolState& m_tools;
    RunState& m_run;

    StatusBadge* m_badge;
    QPushButton* m_whyBlocked;
    QPushButton* m_install;
    QPushButton* m_update;
    QPushButton* m_remove;
    QLabel* m_ownership;   // a system or bundled tool's owner
    QWidget* m_systemHint; // how to get a missing tool without Homebrew
    QLabel* m_hintText;
    QLabel* m_hintCommand;
    QPushButton* m_copyCommand;
    LinkButton* m_download;
    QString m_downloadURL;
    class AlignedForm* m_details;
    Detail m_formula; // Homebrew's formula, or the distribution's package for the system's copy
    Detail m_installed;
    Detail m_available;
    Detail m_executable;
    Detail m_canWrite; // ImageMagick only
    Detail m_license;
};

} // namespace quorvelle::ui
