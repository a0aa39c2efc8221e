#pragma once

#include "ui/inspectors/InspectorRow.h"
#include "ui/kit/AccessibleControls.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <array>
#include <utility>
#include <vector>

namespace quorvelle::ui {

// A labelled menu of the cases of one enumeration, sized to its entries.
template <typename E> class ChoiceRow final : public InspectorRow {
public:
    ChoiceRow(const QString& label, const QString& accessibleName,
              const std::vector<std::pair<E, QString>>& choices, QWidget* parent = nullptr)
        : InspectorRow(label, parent), m_menu(new LabelledComboBox(this)) {
        m_menu->setAccessibleName(accessibleName);
        m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const auto& [value, name] : choices)
            m_menu->addItem(name, static_cast<int>(value));
        addContent(m_menu);
    }

    QComboBox* menu() const { return m_menu; }

    // Shows the case without announcing it as a choice.
    void setChoice(E value) {
        const QSignalBlocker block(m_menu);
        m_menu->setCurrentIndex(m_menu->findData(static_cast<int>(value)));
    }

    // Calls `chosen` with each case the user picks.
    template <typename F> void onChosen(QObject* context, F chosen) {
        QObject::connect(m_menu, &QComboBox::activated, context, [this, chosen](int index) {
            chosen(static_cast<E>(m_menu->itemData(index).toInt()));
        });
    }

private:
    QComboBox* m_menu;
};

// Every case with its display name, in the enumeration's order.
template <typename E, std::size_t N>
std::vector<std::pair<E, QString>> namedChoices(const std::array<E, N>& cases) {
    std::vector<std::pair<E, QString>> choices;
    for (E value : cases)
        choices.emplace_back(value, displayName(value));
    return choices;
}

} // namespace quorvelle::ui
