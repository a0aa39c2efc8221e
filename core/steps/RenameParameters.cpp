/*
 * Stores the rename settings as JSON, reads them back, and builds their one-line summary and hash.
 * Storage handles all fields whatever the operation, while the summary picks only those that the
 * chosen operation uses. Operations and case styles are stored by raw name through tables, which
 * both directions share.
 */
#include "core/steps/RenameParameters.h"

#include "core/steps/RenameTokens.h"
#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
// These names are part of the stored format: renaming one would stop saved settings from decoding.
constexpr auto operations = enumTable<RenameOperation>({
    {RenameOperation::findReplace, "findReplace"},
    {RenameOperation::prepend, "prepend"},
    {RenameOperation::append, "append"},
    {RenameOperation::sequence, "sequence"},
    {RenameOperation::changeCase, "changeCase"},
    {RenameOperation::sanitize, "sanitize"},
    {RenameOperation::customPattern, "customPattern"},
});
// The third column is display text and differs from the raw name: capitalized is shown as Title
// Case.
constexpr auto caseStyles = enumTable<CaseStyle>({
    {CaseStyle::lowercase, "lowercase", "lowercase"},
    {CaseStyle::uppercase, "uppercase", "UPPERCASE"},
    {CaseStyle::capitalized, "capitalized", "Title Case"},
});

// Curly quotes mark where user text begins and ends, so leading or trailing spaces stay visible in
// a summary.
QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}
} // namespace

QString toRaw(RenameOperation operation) {
    return rawOf(operations, operation);
}

std::optional<RenameOperation> renameOperationFromRaw(const QString& raw) {
    return caseFromRaw(operations, raw);
}

QString toRaw(CaseStyle style) {
    return rawOf(caseStyles, style);
}

std::optional<CaseStyle> caseStyleFromRaw(const QString& raw) {
    return caseFromRaw(caseStyles, raw);
}

// Saves the fields of unselected operations too, so a user who switches back finds the earlier
// text.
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
    // The keys must match those in encodedData. The chain stops at the first failed read, and
    // whatever p has gathered by then is dropped.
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
        // With nothing to find there is no text worth quoting, so the general name stands alone.
        if (findText.isEmpty())
            return QStringLiteral("Find and replace");
        return QStringLiteral("Replace ") + quoted(findText) + QStringLiteral(" with ") + quoted(replaceText);
    case RenameOperation::prepend:
        return QStringLiteral("Prepend ") + quoted(prependText);
    case RenameOperation::append:
        return QStringLiteral("Append ") + quoted(appendText);
    case RenameOperation::sequence:
        // Uses the same padding function as the real rename, so the example matches the first
        // name: prefix “img-”, start 7 and padding 3 give “Sequence img-007…”. The ellipsis stands
        // for the numbers that follow.
        return QStringLiteral("Sequence ") + sequencePrefix +
               RenameTokens::paddedSequenceNumber(sequenceStart, sequencePadding) + sequenceSuffix +
               QStringLiteral("…");
    case RenameOperation::changeCase:
        return QStringLiteral("Change case to ") + displayNameOf(caseStyles, caseStyle);
    case RenameOperation::sanitize:
        return QStringLiteral("Sanitize filename");
    case RenameOperation::customPattern:
        return QStringLiteral("Pattern ") + customPattern;
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum.
    return {};
}

std::size_t qHash(const RenameParameters& p, std::size_t seed) {
    // Hashes in two stages: the first result becomes the seed of the second, so all eleven fields
    // affect the outcome. A field added to the struct must join one of the calls.
    seed = qHashMulti(seed, static_cast<int>(p.operation), p.findText, p.replaceText, p.prependText,
                      p.appendText);
    return qHashMulti(seed, p.sequenceStart, p.sequencePadding, p.sequencePrefix, p.sequenceSuffix,
                      static_cast<int>(p.caseStyle), p.customPattern);
}

} // namespace quorvelle
