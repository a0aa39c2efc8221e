/*
 * Turns every listed step family into its raw text and back, and expects text that is no exact
 * case name to give none.
 */
#include "core/StepFamily.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(StepFamily, RawValuesAreTheCaseNames) {
    for (const StepFamily family : allStepFamilies)
        EXPECT_EQ(stepFamilyFromRaw(toRaw(family)), family);
    EXPECT_EQ(stepFamilyFromRaw("anyFile"), StepFamily::anyFile);
    EXPECT_FALSE(stepFamilyFromRaw("PDF"));
    EXPECT_FALSE(stepFamilyFromRaw(""));
}

} // namespace
} // namespace quorvelle
