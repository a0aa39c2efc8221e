#pragma once

#include <QUrl>

namespace quorvelle::ui {

// Web addresses (a project's site) opened in the user's default browser.
class WebLinks {
public:
    virtual ~WebLinks() = default;
    // Whether a program took the address.
    virtual bool open(const QUrl& address) = 0;
};

class SystemWebLinks final : public WebLinks {
public:
    bool open(const QUrl& address) override;
};

} // namespace quorvelle::ui
