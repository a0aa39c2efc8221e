#pragma once

#include "ui/library/LibraryToolStatus.h"

#include <QWidget>

class QLabel;

namespace quorvelle::ui {

// What a row's entry needs of the outside tools: the names in plain text (with a green check once
// they are all known to be installed) or "Built in", or a capsule for tools a run will install or
// for missing Homebrew.
class LibraryToolBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryToolBadge)

public:
    explicit LibraryToolBadge(QWidget* parent = nullptr);

    void setStatus(const LibraryToolStatus& status);
    void setOnAccent(bool onAccent);

    const LibraryToolStatus& status() const { return m_status; }
    QString text() const;
    // The symbol shown: "checkmark", "arrow.down.circle", "exclamationmark.circle", or empty.
    QString symbolName() const;
    bool isCapsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    LibraryToolStatus m_status;
    bool m_onAccent = false;
    QLabel* m_text;
    QLabel* m_symbol;
    QString m_symbolName;
};

} // namespace quorvelle::ui
