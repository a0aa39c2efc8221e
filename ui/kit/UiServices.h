#pragma once

#include "ui/kit/Beep.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Clock.h"
#include "ui/kit/FileDialogs.h"
#include "ui/kit/FileManager.h"
#include "ui/kit/WebLinks.h"

namespace quorvelle::ui {

// The desktop services a view may use, handed to every view beside the AppState; a test gives its
// own to answer panels and record reveals, copies and beeps.
struct UiServices {
    FileDialogs& fileDialogs;
    FileManager& fileManager;
    Clipboard& clipboard;
    Beep& beep;
    Clock& clock;
    WebLinks& webLinks;
};

// The real services, owned together.
class SystemUiServices final {
public:
    SystemUiServices() = default;
    SystemUiServices(const SystemUiServices&) = delete;
    SystemUiServices& operator=(const SystemUiServices&) = delete;

    UiServices services() { return {m_fileDialogs, m_fileManager, m_clipboard, m_beep, m_clock, m_webLinks}; }

private:
    SystemFileDialogs m_fileDialogs;
    SystemFileManager m_fileManager;
    SystemClipboard m_clipboard;
    SystemBeep m_beep;
    SystemClock m_clock;
    SystemWebLinks m_webLinks;
};

} // namespace quorvelle::ui
