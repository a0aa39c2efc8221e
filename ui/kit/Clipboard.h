/*
 * Lets callers put text on a clipboard through an interface, the system's being one
 * implementation.
 */
#pragma once

#include <QString>

namespace quorvelle::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

} // namespace quorvelle::ui
