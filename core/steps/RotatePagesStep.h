/*
 * Describes the page rotation kind for PDFs through static members, with apply taking the settings
 * and file state as arguments.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/RotatePagesParameters.h"

namespace quorvelle {

// The "Rotate Pages" step kind.
struct RotatePagesStep {
    using Parameters = RotatePagesParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.rotate-pages";
    static constexpr const char* displayName = "Rotate Pages";
    // Decides the library group: stepFamily turns documents into StepFamily::pdf.
    static constexpr ActionCategory category = ActionCategory::documents;
    static constexpr const char* shortDescription = "Turn every page of a PDF.";
    static constexpr const char* iconName = "rotate.right";
    static constexpr const char* supportedInputsDescription = "PDF";
    // Takes no arguments, so the tool set is the same whichever rotation is chosen.
    static std::set<ToolID> requiredTools() { return {ToolID::qpdf}; }
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
