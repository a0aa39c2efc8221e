/*
 * Describes one step kind through static members in the shape ActionDefinition requires, from
 * which AnyActionDefinition::make builds the registry entry.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/CompressPDFParameters.h"

namespace quorvelle {

// The "Compress PDF" step kind.
struct CompressPDFStep {
    using Parameters = CompressPDFParameters;

    // Matched exactly by AnyActionDefinition::lookup: after a change, steps holding the old id no
    // longer find this kind.
    static constexpr const char* id = "com.harvik.quorvelle.action.compress-pdf";
    static constexpr const char* displayName = "Compress PDF";
    static constexpr ActionCategory category = ActionCategory::documents;
    static constexpr const char* shortDescription = "Make PDF files smaller without changing how they look.";
    static constexpr const char* iconName = "arrow.down.doc";
    static constexpr const char* supportedInputsDescription = "PDF";
    // With no toolsFor here, this set is the answer for any settings, even ones that don't decode.
    static std::set<ToolID> requiredTools() { return {ToolID::qpdf}; }
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
