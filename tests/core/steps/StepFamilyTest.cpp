/*
 * Pins the raw text of each step family and the grouping of the built-in kinds by family. What
 * toRaw writes must read back through stepFamilyFromRaw, and groupedDefinitionIDs is compared
 * whole, so a moved family or a moved id inside one fails.
 */
#include "core/steps/StepFamily.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

const QString prefix = QStringLiteral("com.harvik.quorvelle.action.");

TEST(StepFamily, RawValuesAreTheCaseNames) {
    for (const StepFamily family : allStepFamilies) {
        SCOPED_TRACE(toRaw(family).toStdString());
        EXPECT_EQ(stepFamilyFromRaw(toRaw(family)), family);
    }
    EXPECT_EQ(stepFamilyFromRaw("anyFile"), StepFamily::anyFile);
    EXPECT_FALSE(stepFamilyFromRaw("PDF"));
    EXPECT_FALSE(stepFamilyFromRaw(""));
}

TEST(StepFamily, GroupsTheKindsInCanonicalOrder) {
    const auto groups = groupedDefinitionIDs();
    // Strip Metadata belongs to the image family and stands before optimize-image, although the
    // registry lists it after.
    const std::vector<std::pair<StepFamily, QStringList>> expected{
        {StepFamily::images,
         {prefix + "resize-image", prefix + "convert-image", prefix + "strip-metadata",
          prefix + "optimize-image"}},
        {StepFamily::pdf, {prefix + "rotate-pages", prefix + "compress-pdf", prefix + "pdf-to-text"}},
        {StepFamily::video, {prefix + "convert-video"}},
        {StepFamily::audio, {prefix + "convert-audio"}},
        {StepFamily::anyFile, {prefix + "rename"}},
    };
    EXPECT_EQ(groups, expected);
}

} // namespace
} // namespace quorvelle
