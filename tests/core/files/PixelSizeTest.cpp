/*
 * Checks that a pixel size becomes compact JSON with sorted keys, and that reading it back refuses
 * a missing side, a number in quotes, a fraction and a value that isn't an object.
 */
#include "core/files/PixelSize.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(PixelSize, JsonNeedsBothIntegers) {
    const PixelSize size{4000, 3000};
    EXPECT_EQ(QJsonDocument(size.toJson()).toJson(QJsonDocument::Compact), R"({"height":3000,"width":4000})");
    EXPECT_EQ(PixelSize::fromJson(size.toJson()), size);
    for (const char* text :
         {R"({"width":4000})", R"({"width":4000,"height":"3000"})", R"({"width":4000,"height":1.5})"})
        EXPECT_FALSE(PixelSize::fromJson(QJsonDocument::fromJson(text).object())) << text;
    EXPECT_FALSE(PixelSize::fromJson(QJsonValue(5)));
}

} // namespace
} // namespace quorvelle
