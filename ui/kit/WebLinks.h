#pragma once

#include <QUrl>

namespace quorvelle::ui {

// Web addresses (a project's site) opened in the user's default browser.
class WebLinks {
public:
    virtual ~WebLinks() = default;
    virtual void open(const QUrl& address) = 0;
};

class SystemWebLinks final : public WebLinks {
public:
    void open(const QUrl& address) override;
};

} // namespace quorvelle::ui
