#pragma once

#include <QHashFunctions>
#include <QString>

namespace quorvelle {

// One sentence shown to the user about a file's plan.
struct PipelineWarning {
    QString message;

    friend bool operator==(const PipelineWarning&, const PipelineWarning&) = default;
};

inline std::size_t qHash(const PipelineWarning& warning, std::size_t seed = 0) {
    return qHashMulti(seed, warning.message);
}

} // namespace quorvelle
