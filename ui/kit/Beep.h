#pragma once

namespace quorvelle::ui {

// The short alert sound for a refused gesture.
class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

class SystemBeep final : public Beep {
public:
    void beep() override;
};

} // namespace quorvelle::ui
