#pragma once

#include "core/plan/Pipeline.h"
#include "core/steps/ActionParameters.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <utility>

namespace quorvelle::ui {

// Keeps an inspector's typed record and the step's stored parameter data in step. The stored data is
// the truth: a load only decodes it and shows it, never writes it back, so showing a step cannot mark
// a Recipe edited, add an undo entry or drop the keys of a newer version. Only an edit pushes, and
// only when its canonical encoding differs from the stored bytes.
template <ActionParameters P> class ParameterSync {
public:
    using Push = std::function<void(const QByteArray&)>;
    // Shows a record in the inspector's controls; called with signals of the controls blocked in mind,
    // so it must not edit.
    using Show = std::function<void(const P&)>;

    ParameterSync(P initial, Push push, Show show)
        : m_params(std::move(initial)), m_push(std::move(push)), m_show(std::move(show)) {}

    const P& params() const { return m_params; }

    // The step's current copy. The first one and another step's replace the record unconditionally;
    // new data of the same step (undo, redo, a Recipe loaded) only when it decodes to another record.
    // Data that does not decode leaves the record shown as it is.
    void setInstance(const ActionInstance& instance) {
        const bool reload = !m_instance || m_instance->id != instance.id;
        const bool dataChanged = !m_instance || m_instance->parameterData != instance.parameterData;
        m_instance = instance;
        if (!reload && !dataChanged)
            return;
        const std::optional<P> stored = decodeFromData<P>(instance.parameterData);
        if (stored && (reload || *stored != m_params))
            m_params = *stored;
        m_show(m_params);
    }

    // A user's change to the record: shown, and pushed when its encoding differs from the stored data.
    // The pipeline may refuse it (locked); the edited record stays on screen until the next load.
    void edit(const std::function<void(P&)>& change) {
        P edited = m_params;
        change(edited);
        if (edited == m_params)
            return;
        m_params = std::move(edited);
        m_show(m_params);
        const std::optional<QByteArray> data = encodedData(m_params);
        if (data && (!m_instance || *data != m_instance->parameterData))
            m_push(*data);
    }

private:
    P m_params;
    Push m_push;
    Show m_show;
    std::optional<ActionInstance> m_instance;
};

} // namespace quorvelle::ui
