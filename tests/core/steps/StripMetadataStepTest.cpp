/*
 * Covers the decision that Strip Metadata takes for a file: apply, with one execution step and a
 * predicted file state, or skip, with a kind and a reason. The helpers build a virtual file state
 * and a parameter set with no removals, so each test changes just the part it is about. The last
 * test takes the same path through the registry entry, from stored JSON to an applier and its
 * outcome.
 */
#include "core/steps/StripMetadataStep.h"

#include "core/steps/AnyActionDefinition.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// A format of nullopt stands for a file that isn't an image; the name stays photo.jpg even then,
// so the outcome has to follow from the format. The byte count is filled in so that a test can see
// it being cleared.
VirtualFileState fileState(std::optional<ImageFormat> format, bool orientationNormalized) {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = "jpg";
    state.format = format;
    state.pixelSize = PixelSize{640, 480};
    state.exactByteCount = 5000;
    state.orientationNormalized = orientationNormalized;
    return state;
}

// Clears the six removal flags but keeps the preset's name, which lets a test tell whether the
// flags or the preset decide. The preserve flags keep their defaults.
StripMetadataParameters nothingToRemove(MetadataPreset preset) {
    StripMetadataParameters p;
    p.preset = preset;
    p.removeAll = p.removeLocation = p.removeCamera = p.removeDescriptive = p.removeEditingHistory =
        p.removeThumbnails = false;
    return p;
}

ActionOutcome apply(const StripMetadataParameters& parameters, const VirtualFileState& state) {
    return StripMetadataStep::apply(parameters, state, {});
}

TEST(StripMetadataStep, KeepsTheOrientationTagUnlessThePixelsWereTurned) {
    const StripMetadataParameters defaults;
    for (bool normalized : {false, true}) {
        SCOPED_TRACE(normalized ? "upright pixels" : "orientation tag");
        const VirtualFileState jpeg = fileState(ImageFormat::jpeg, normalized);
        const ActionOutcome outcome = apply(defaults, jpeg);
        ASSERT_TRUE(outcome.asApplied());
        // The second argument asks for the orientation tag to be kept. While the pixels haven't
        // been turned, that tag is what makes a viewer show the image upright; once they have, it
        // can go with the rest.
        EXPECT_EQ(outcome.asApplied()->steps,
                  (std::vector{ExecutionStep::stripMetadata(defaults, !normalized)}));
        EXPECT_TRUE(outcome.asApplied()->warnings.empty());
        VirtualFileState expected = jpeg;
        // Removing metadata changes the size by an amount that isn't known beforehand, so the
        // exact count is dropped. The rest of the state must come through unchanged.
        expected.exactByteCount.reset();
        EXPECT_EQ(outcome.asApplied()->state, expected);
    }
}

TEST(StripMetadataStep, RunsOnEveryImageFormatWhenSomethingIsRemoved) {
    // A single removal flag is enough to make the step run.
    StripMetadataParameters thumbnailsOnly = nothingToRemove(MetadataPreset::custom);
    thumbnailsOnly.removeThumbnails = true;
    for (ImageFormat format : allImageFormats)
        EXPECT_TRUE(apply(thumbnailsOnly, fileState(format, false)).isApplied())
            << toRaw(format).toStdString();
}

TEST(StripMetadataStep, SkipsOtherFilesAndEmptySelections) {
    struct Case {
        const char* name;
        StripMetadataParameters parameters;
        std::optional<ImageFormat> format;
        ActionSkip::Kind kind;
        QString reason;
    };
    // The first case fails on both counts, an unsupported type and an empty selection, and must
    // report the type. The last one shows that the flags decide and not the preset's name.
    const std::vector<Case> cases = {
        {"a PDF, nothing selected", nothingToRemove(MetadataPreset::custom), std::nullopt,
         ActionSkip::Kind::unsupportedInput, "Strip Metadata doesn't support this file type."},
        {"a PDF, defaults", StripMetadataParameters{}, std::nullopt, ActionSkip::Kind::unsupportedInput,
         "Strip Metadata doesn't support this file type."},
        {"the preset does not rescue empty flags", nothingToRemove(MetadataPreset::removeEverythingSafe),
         ImageFormat::jpeg, ActionSkip::Kind::problem, "No metadata categories are selected for removal."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wishes to preserve something don't count as a selection: with all three switched on,
        // each case must still be skipped for the same reason.
        StripMetadataParameters keepOnly = c.parameters;
        keepOnly.preserveCopyright = keepOnly.preserveEmbeddedDates = keepOnly.preserveFileModificationDate =
            true;
        const ActionOutcome outcome = apply(keepOnly, fileState(c.format, false));
        ASSERT_TRUE(outcome.asSkipped());
        EXPECT_EQ(outcome.asSkipped()->kind, c.kind);
        EXPECT_EQ(outcome.asSkipped()->reason, c.reason);
    }
}

TEST(StripMetadataStep, TheRegistryEntryAppliesTheStoredSettings) {
    const AnyActionDefinition* entry = AnyActionDefinition::lookup(StripMetadataStep::id);
    ASSERT_NE(entry, nullptr);
    const QByteArray defaults = entry->defaultParameterData();
    const std::optional<ActionApplier> applier = entry->makeApplier(defaults);
    ASSERT_TRUE(applier.has_value());
    const ActionOutcome outcome = (*applier)(fileState(ImageFormat::gif, false), {});
    ASSERT_TRUE(outcome.asApplied());
    // The stored defaults must equal the privacyClean settings. The flag is true because the state
    // was built with its pixels not yet turned.
    EXPECT_EQ(outcome.asApplied()->steps,
              (std::vector{ExecutionStep::stripMetadata(StripMetadataParameters::privacyClean(), true)}));

    QByteArray withoutDateFlag = defaults;
    // The trailing comma is removed with the key so that the rest stays valid JSON, and the match
    // relies on the compact spelling of the encoder.
    withoutDateFlag.replace("\"preserveFileModificationDate\":false,", "");
    // Without this check, a replace that matched nothing would leave the defaults intact and blur
    // the cause of a failure below.
    ASSERT_NE(withoutDateFlag, defaults);
    // A missing key makes the settings unreadable as a whole; it isn't filled in with a default.
    EXPECT_FALSE(entry->makeApplier(withoutDateFlag).has_value());
}

} // namespace
} // namespace quorvelle
