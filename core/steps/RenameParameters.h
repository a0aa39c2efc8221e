/*
 * Declares the rename settings, their two enums with arrays for listing the choices, and the
 * conversions to text and JSON. The settings are a plain value that can be compared and hashed;
 * the name itself is computed elsewhere from them.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvelle {

enum class RenameOperation { findReplace, prepend, append, sequence, changeCase, sanitize, customPattern };

// Must be extended by hand, size included, when an operation is added.
inline constexpr std::array<RenameOperation, 7> allRenameOperations = {
    RenameOperation::findReplace,  RenameOperation::prepend,    RenameOperation::append,
    RenameOperation::sequence,     RenameOperation::changeCase, RenameOperation::sanitize,
    RenameOperation::customPattern};

QString toRaw(RenameOperation operation);
std::optional<RenameOperation> renameOperationFromRaw(const QString& raw);

enum class CaseStyle { lowercase, uppercase, capitalized };

inline constexpr std::array<CaseStyle, 3> allCaseStyles = {CaseStyle::lowercase, CaseStyle::uppercase,
                                                           CaseStyle::capitalized};

QString toRaw(CaseStyle style);
std::optional<CaseStyle> caseStyleFromRaw(const QString& raw);

// The rename step's settings; only the chosen operation's fields are used, the others are kept.
struct RenameParameters {
    RenameOperation operation = RenameOperation::findReplace;
    QString findText;
    QString replaceText;
    QString prependText;
    QString appendText;
    // The number for eligible index 0; later files count up from it.
    std::int64_t sequenceStart = 1;
    // A minimum width, not a limit: with 3, the value 1 becomes 001 and 1000 stays 1000.
    std::int64_t sequencePadding = 3;
    QString sequencePrefix;
    QString sequenceSuffix;
    CaseStyle caseStyle = CaseStyle::lowercase;
    // Expands to the current stem, so an unedited pattern keeps the name.
    QString customPattern = QStringLiteral("{name}");

    friend bool operator==(const RenameParameters&, const RenameParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    static std::optional<RenameParameters> decodeFromData(const QByteArray& data);

    // "Find and replace", "Sequence 001…" and the like.
    QString summary() const;
};

std::size_t qHash(const RenameParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
