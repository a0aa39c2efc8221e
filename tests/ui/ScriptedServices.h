#pragma once

#include "core/text/PathNames.h"
#include "ui/kit/UiServices.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <deque>
#include <vector>

namespace quorvelle::test {

// File panels answered in advance, in order; a panel with no answer left is cancelled. Every
// request is recorded.
class ScriptedFileDialogs final : public ui::FileDialogs {
public:
    void answerOpen(QStringList paths) { m_openAnswers.push_back(std::move(paths)); }
    // A null string cancels the panel.
    void answerSave(const QString& path) { m_saveAnswers.push_back(path); }

    QStringList open(QWidget*, const ui::OpenPanelRequest& request) override {
        openRequests.push_back(request);
        if (m_openAnswers.empty())
            return {};
        QStringList answer = m_openAnswers.front();
        m_openAnswers.pop_front();
        return answer;
    }
    std::optional<QString> save(QWidget*, const ui::SavePanelRequest& request) override {
        saveRequests.push_back(request);
        if (m_saveAnswers.empty())
            return std::nullopt;
        const QString answer = m_saveAnswers.front();
        m_saveAnswers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }

    std::vector<ui::OpenPanelRequest> openRequests;
    std::vector<ui::SavePanelRequest> saveRequests;

private:
    std::deque<QStringList> m_openAnswers;
    std::deque<QString> m_saveAnswers;
};

// Records reveals; with `answers` false it is a desktop where nothing can show a folder, and the
// items of `unopenedFolders` (key texts) are those a desktop without a file manager cannot show.
class RecordingFileManager final : public ui::FileManager {
public:
    void reveal(const QStringList& paths, std::function<void(const QStringList&)> failed) override {
        revealed.push_back(paths);
        QStringList unshown;
        for (const QString& path : paths)
            if (!answers || unopenedFolders.contains(keyText(pathFromKeyText(path).parent_path())))
                unshown << path;
        if (!unshown.isEmpty() && failed)
            failed(unshown);
    }
    void open(const QString& path) override { opened << path; }
    std::vector<QStringList> revealed;
    QStringList opened;
    bool answers = true;
    QSet<QString> unopenedFolders;
};

class RecordingClipboard final : public ui::Clipboard {
public:
    void setText(const QString& text) override { texts << text; }
    QStringList texts;
};

class CountingBeep final : public ui::Beep {
public:
    void beep() override { ++count; }
    int count = 0;
};

class FixedClock final : public ui::Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
};

// Records addresses; with `answers` false it is a desktop without a browser.
class RecordingWebLinks final : public ui::WebLinks {
public:
    bool open(const QUrl& address) override {
        opened << address;
        return answers;
    }
    QList<QUrl> opened;
    bool answers = true;
};

// All six, for a view under test.
struct ScriptedServices {
    ScriptedFileDialogs fileDialogs;
    RecordingFileManager fileManager;
    RecordingClipboard clipboard;
    CountingBeep beep;
    FixedClock clock;
    RecordingWebLinks webLinks;

    ui::UiServices services() { return {fileDialogs, fileManager, clipboard, beep, clock, webLinks}; }
};

} // namespace quorvelle::test
