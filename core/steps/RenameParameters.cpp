#include "core/steps/RenameParameters.h"

#include "core/steps/RawValues.h"
#include "core/steps/RenameTokens.h"
#include "core/text/CanonicalJson.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
constexpr std::array<const char*, 7> operationRaws = {"findReplace", "prepend",  "append",       "sequence",
                                                      "changeCase",  "sanitize", "customPattern"};
constexpr std::array<const char*, 3> caseRaws = {"lowercase", "uppercase", "capitalized"};
constexpr std::array<const char*, 3> caseNames = {"lowercase", "UPPERCASE", "Title Case"};

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}
} // namespace

QString toRaw(RenameOperation operation) {
    return rawValue(operationRaws, operation);
}

std::optional<RenameOperation> renameOperationFromRaw(const QString& raw) {
    return caseFromRaw<RenameOperation>(operationRaws, raw);
}

QString toRaw(CaseStyle style) {
    return rawValue(caseRaws, style);
}

std::optional<CaseStyle> caseStyleFromRaw(const QString& raw) {
    return caseFromRaw<CaseStyle>(caseRaws, raw);
}

std::optional<QByteArray> RenameParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("operation", toRaw(operation));
    json.insert("findText", findText);
    json.insert("replaceText", replaceText);
    json.insert("prependText", prependText);
    json.insert("appendText", appendText);
    json.insert("sequenceStart", sequenceStart);
    json.insert("sequencePadding", sequencePadding);
    json.insert("sequencePrefix", sequencePrefix);
    json.insert("sequenceSuffix", sequenceSuffix);
    json.insert("caseStyle", toRaw(caseStyle));
    json.insert("customPattern", customPattern);
    return json.toBytes();
}

std::optional<RenameParameters> RenameParameters::decodeFromData(const QByteArray& data) {
    const auto r = JsonRecordReader::parse(data);
    RenameParameters p;
    if (!r || !r->read("operation", p.operation, renameOperationFromRaw) ||
        !r->read("findText", p.findText) || !r->read("replaceText", p.replaceText) ||
        !r->read("prependText", p.prependText) || !r->read("appendText", p.appendText) ||
        !r->read("sequenceStart", p.sequenceStart) || !r->read("sequencePadding", p.sequencePadding) ||
        !r->read("sequencePrefix", p.sequencePrefix) || !r->read("sequenceSuffix", p.sequenceSuffix) ||
        !r->read("caseStyle", p.caseStyle, caseStyleFromRaw) || !r->read("customPattern", p.customPattern))
        return std::nullopt;
    return p;
}

QString RenameParameters::summary() const {
    switch (operation) {
    case RenameOperation::findReplace:
        if (findText.isEmpty())
            return QStringLiteral("Find and replace");
        return QStringLiteral("Replace ") + quoted(findText) + QStringLiteral(" with ") + quoted(replaceText);
    case RenameOperation::prepend:
        return QStringLiteral("Prepend ") + quoted(prependText);
    case RenameOperation::append:
        return QStringLiteral("Append ") + quoted(appendText);
    case RenameOperation::sequence:
        return QStringLiteral("Sequence ") + sequencePrefix +
               RenameTokens::paddedSequenceNumber(sequenceStart, sequencePadding) + sequenceSuffix +
               QStringLiteral("…");
    case RenameOperation::changeCase:
        return QStringLiteral("Change case to ") +
               QString::fromLatin1(caseNames[static_cast<std::size_t>(caseStyle)]);
    case RenameOperation::sanitize:
        return QStringLiteral("Sanitize filename");
    case RenameOperation::customPattern:
        return QStringLiteral("Pattern ") + customPattern;
    }
    return {};
}

std::size_t qHash(const RenameParameters& p, std::size_t seed) {
    seed = qHashMulti(seed, static_cast<int>(p.operation), p.findText, p.replaceText, p.prependText,
                      p.appendText);
    return qHashMulti(seed, p.sequenceStart, p.sequencePadding, p.sequencePrefix, p.sequenceSuffix,
                      static_cast<int>(p.caseStyle), p.customPattern);
}

} // namespace quorvelle
