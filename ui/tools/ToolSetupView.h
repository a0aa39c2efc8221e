#pragma once

#include "core/steps/ToolID.h"
#include "ui/kit/UiServices.h"
#include "ui/tools/ToolSetupSources.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvelle::ui {

class AlignedForm;
class PresentationQueue;
class Spinner;
class SymbolLabel;
class TechnicalLogText;
class TintedPanel;
class ToolRow;

// The Tool Setup sheet: whether Homebrew was found (and a brew of the user's choice), the tools the
// current steps miss, every managed tool with its operations, and the log of those operations. It runs
// nothing itself: looks and operations go through the tool state, each operation after a confirmation.
// The operations it starts are not tied to it and go on after it closes.
class ToolSetupView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolSetupView)

public:
    static constexpr QSize fixedSize{560, 500};
    static inline const QString homebrewWebsite = QStringLiteral("https://brew.sh");

    ToolSetupView(ToolSetupSources sources, UiServices services, QWidget* parent = nullptr);
    ~ToolSetupView() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHomebrewSection();
    QWidget* makeBanner();
    QWidget* makeTechnicalLog();
    QWidget* makeFooter();
    void addAlerts();

    void refreshHomebrew();
    void refreshBanner();
    void refreshLog();
    void refreshFooter();

    void recheck();
    void chooseHomebrew();
    // Asks Homebrew which installed formulae need the tool, then opens the Remove confirmation or,
    // when there are some, the "Removal is blocked" alert.
    void checkRemoval(ToolID tool);
    void setRechecking(bool rechecking);

    ToolSetupSources m_sources;
    UiServices m_services;

    // The sheet's view state; a confirmation shows while its field asks for it.
    bool m_isRechecking = false;
    std::vector<ToolID> m_confirmingInstallAll;
    std::vector<ToolID> m_confirmingUpdateAll;
    std::optional<ToolID> m_confirmingInstall;
    std::optional<ToolID> m_confirmingUpdate;
    std::optional<ToolID> m_confirmingRemove;
    QStringList m_blockedDependents;
    bool m_showingBlockedAlert = false;
    std::vector<ToolID> m_neededTools; // as the banner shows them

    SymbolLabel* m_seal = nullptr;
    QLabel* m_version = nullptr;
    Spinner* m_recheckSpinner = nullptr;
    AlignedForm* m_location = nullptr;
    QLabel* m_executable = nullptr;
    QLabel* m_prefix = nullptr;
    QLabel* m_notFound = nullptr;
    QLabel* m_checking = nullptr;
    QLabel* m_query = nullptr;   // what is being asked of Homebrew, while it is
    QLabel* m_problem = nullptr; // the status refresh went unanswered
    QPushButton* m_recheck = nullptr;
    QPushButton* m_selectHomebrew = nullptr;
    QPushButton* m_openWebsite = nullptr;
    QPushButton* m_updateAll = nullptr;
    TintedPanel* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_bannerButton = nullptr;
    QToolButton* m_logDisclosure = nullptr;
    QWidget* m_logContent = nullptr;
    TechnicalLogText* m_log = nullptr;
    QLabel* m_error = nullptr;
    PresentationQueue* m_alerts = nullptr;
};

} // namespace quorvelle::ui
