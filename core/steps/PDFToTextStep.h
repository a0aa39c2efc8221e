/*
 * Describes the PDF text extraction step as constants and a static apply function, which predicts
 * the file state after the conversion and needs no instance.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/PDFToTextParameters.h"

namespace quorvelle {

// The "PDF to Text" step kind.
struct PDFToTextStep {
    using Parameters = PDFToTextParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.pdf-to-text";
    static constexpr const char* displayName = "PDF to Text";
    static constexpr ActionCategory category = ActionCategory::documents;
    static constexpr const char* shortDescription = "Save the text of a PDF as a plain text file.";
    static constexpr const char* iconName = "doc.plaintext";
    static constexpr const char* supportedInputsDescription = "PDF";
    // The same tool serves both layouts, so the set does not depend on the parameters.
    static std::set<ToolID> requiredTools() { return {ToolID::poppler}; }
    static constexpr std::int64_t parameterVersion = 1;

    // The context is needed to tell a file that an earlier step converted from one that was never
    // a PDF.
    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
