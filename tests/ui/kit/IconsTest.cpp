/*
 * Renders the symbol icons to images and inspects their pixels to check that each drawing has
 * content and the expected colour, then checks that the names used by step definitions and
 * built-in recipes resolve to icons. The pixel tests share coverage(), which judges one rendering
 * against one tint. The unknown-name test gathers log messages in symbolWarnings through a
 * temporary Qt message handler, so it clears that list first and restores the previous handler
 * before it asserts.
 */
#include "ui/kit/Icons.h"

#include "core/steps/AnyActionDefinition.h"
#include "recipes/BuiltInRecipes.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

struct Coverage {
    int covered = 0;
    // Stays true for an image without covered pixels, so callers have to check covered as well.
    bool onlyTint = true;
};

Coverage coverage(const QImage& image, const QColor& tint) {
    Coverage result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels less than half opaque, such as soft edges, are skipped: premultiplied storage
            // can round their colour too coarsely to compare. The tolerance of 2 per channel
            // absorbs what rounding remains.
            if (pixel.alpha() < 128)
                continue;
            ++result.covered;
            if (std::abs(pixel.red() - tint.red()) > 2 || std::abs(pixel.green() - tint.green()) > 2 ||
                std::abs(pixel.blue() - tint.blue()) > 2)
                result.onlyTint = false;
        }
    return result;
}

TEST(Icons, EverySymbolDrawsInItsTint) {
    const QColor tint(0xf0, 0x8a, 0x00);
    for (const QString& name : ui::knownSymbolNames()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFile::exists(ui::symbolResourcePath(name)));
        const QImage image = ui::symbolIcon(name, tint).pixmap(QSize(32, 32)).toImage();
        // A null icon gives an empty image, so the size check also stops the test before
        // coverage() counts nothing.
        ASSERT_EQ(image.size(), QSize(32, 32));
        const Coverage drawn = coverage(image, tint);
        EXPECT_GT(drawn.covered, 8) << "the drawing is empty";
        EXPECT_TRUE(drawn.onlyTint);
    }
}

TEST(Icons, WithoutATintTheyFollowThePaletteAndGreyOutWhenDisabled) {
    const QPalette palette = QApplication::palette();
    const QIcon icon = ui::symbolIcon(QStringLiteral("plus"));
    const Coverage normal =
        coverage(icon.pixmap(QSize(24, 24)).toImage(), palette.color(QPalette::WindowText));
    const Coverage disabled = coverage(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage(),
                                       palette.color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_GT(normal.covered, 0);
    EXPECT_TRUE(normal.onlyTint);
    EXPECT_GT(disabled.covered, 0);
    EXPECT_TRUE(disabled.onlyTint);
}

TEST(Icons, StepKindsAndBuiltInRecipesHaveTheirSymbols) {
    for (const AnyActionDefinition& definition : AnyActionDefinition::builtIns()) {
        SCOPED_TRACE(definition.id.toStdString());
        EXPECT_FALSE(ui::symbolIcon(definition.iconName).isNull()) << definition.iconName.toStdString();
    }
    for (const Recipe& recipe : BuiltInRecipes::all()) {
        SCOPED_TRACE(recipe.name.toStdString());
        const QString name = BuiltInRecipes::iconName(recipe.id);
        EXPECT_FALSE(ui::symbolIcon(name).isNull()) << name.toStdString();
    }
}

// At namespace scope because a Qt message handler is a plain function pointer and cannot capture a
// local list.
QStringList symbolWarnings;

// Drops messages of other categories, so an unrelated Qt warning cannot upset the exact comparison
// in the test below.
void recordSymbolWarning(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String(ui::symbolLog().categoryName()))
        symbolWarnings << message;
}

TEST(Icons, AnUnknownNameHasNoIconAndSaysSo) {
    symbolWarnings.clear();
    // The handler is process-wide. Both lookups run while it is installed and keep their results
    // in variables, so that nothing is asserted until the previous handler is back.
    const QtMessageHandler previous = qInstallMessageHandler(recordSymbolWarning);
    const bool unknownIsNull = ui::symbolIcon(QStringLiteral("no.such.symbol")).isNull();
    const bool emptyIsNull = ui::symbolIcon(QString()).isNull();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(unknownIsNull);
    EXPECT_TRUE(emptyIsNull);
    EXPECT_EQ(symbolWarnings, QStringList{"No icon for the symbol \"no.such.symbol\""})
        << "an empty name asks for no symbol";
    EXPECT_TRUE(ui::symbolResourcePath(QStringLiteral("no.such.symbol")).isEmpty());
}

TEST(Icons, TheSetCarriesItsLicence) {
    QFile licence(QStringLiteral(":/icons/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().startsWith("MIT License"));
}

} // namespace
} // namespace quorvelle
