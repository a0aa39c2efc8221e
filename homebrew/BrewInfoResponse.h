#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <optional>
#include <vector>

namespace quorvelle {

// The part of `brew info --json=v2` the status refresh reads; every other key is ignored.
struct BrewFormulaInfo {
    struct Versions {
        std::optional<QString> stable; // missing or null: none
        friend bool operator==(const Versions&, const Versions&) = default;
    };
    struct Installed {
        QString version;
        friend bool operator==(const Installed&, const Installed&) = default;
    };

    QString name;
    Versions versions;
    std::vector<Installed> installed;
    bool outdated = false;

    friend bool operator==(const BrewFormulaInfo&, const BrewFormulaInfo&) = default;
};

struct BrewInfoResponse {
    std::vector<BrewFormulaInfo> formulae;

    friend bool operator==(const BrewInfoResponse&, const BrewInfoResponse&) = default;

    // Strict: a required key that is missing or of the wrong type fails, with a description of
    // what and where.
    static std::expected<BrewInfoResponse, QString> decode(const QByteArray& json);
};

} // namespace quorvelle
