/*
 * Covers the settings of three PDF steps: a rotation menu, a caption that leaves the data alone,
 * and a layout menu whose choice changes the caption's tooltip. Stored bytes go in through
 * showStep, the widgets are found by object name, and the tests then check either the record an
 * edit stored or that nothing was stored.
 */
#include "InspectorTesting.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RotatePagesParameters.h"

#include <QComboBox>
#include <QLabel>

namespace quorvelle::test {
namespace {

using PDFInspectors = InspectorFixture;

TEST_F(PDFInspectors, RotatePagesShowsAndStoresTheRotation) {
    const QString id = QStringLiteral("com.harvik.quorvelle.action.rotate-pages");
    for (const auto& [rotation, name] :
         {std::pair{PageRotation::right, "90° Right"}, std::pair{PageRotation::left, "90° Left"},
          std::pair{PageRotation::upsideDown, "180°"}}) {
        SCOPED_TRACE(name);
        showStep(id, *RotatePagesParameters{rotation}.encodedData());
        EXPECT_EQ(child<QWidget>("pageRotation")->findChild<QComboBox*>()->currentText(),
                  QString::fromUtf8(name));
    }
    // Unreadable data falls back to the default record, which is why the menu shows 90° Right.
    showStep(id, "{damaged");
    auto* menu = child<QWidget>("pageRotation")->findChild<QComboBox*>();
    EXPECT_EQ(menu->currentText(), QStringLiteral("90° Right"));
    EXPECT_EQ(child<QLabel>("inspectorCaption")->text(), QStringLiteral("Every page turns."));
    // Index 2 is 180°. The edit replaces the damaged bytes with a complete encoded record.
    menu->activated(2);
    expectOneEdit(RotatePagesParameters{PageRotation::upsideDown});
}

TEST_F(PDFInspectors, CompressPDFShowsACaptionAndNeverTouchesTheData) {
    // An empty object, an unknown key and unreadable text must all stay as they are. Decoding and
    // encoding again could lose the "later" key.
    for (const QByteArray& data : {QByteArray("{}"), QByteArray("{\"later\":1}"), QByteArray("not json")}) {
        SCOPED_TRACE(data.toStdString());
        showStep(QStringLiteral("com.harvik.quorvelle.action.compress-pdf"), data);
        auto* caption = child<QLabel>("inspectorCaption");
        EXPECT_EQ(caption->text(), QStringLiteral("Lossless. Pages look exactly the same."));
        EXPECT_TRUE(caption->toolTip().startsWith(QStringLiteral("Lossless: qpdf repacks")));
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
}

TEST_F(PDFInspectors, PDFToTextChangesOnlyTheCaptionsTooltip) {
    showStep(QStringLiteral("com.harvik.quorvelle.action.pdf-to-text"), *PDFToTextParameters{}.encodedData());
    auto* menu = child<QWidget>("textLayout")->findChild<QComboBox*>();
    auto* caption = child<QLabel>("inspectorCaption");
    EXPECT_EQ(menu->currentText(), QStringLiteral("Reading Order"));
    EXPECT_TRUE(
        caption->toolTip().startsWith(QStringLiteral("Reading Order: text comes out as flowing lines")));
    menu->activated(1);
    expectOneEdit(PDFToTextParameters{PDFTextLayout::keepLayout});
    // The label was fetched before the edit, so the view has to update it in place; a replaced
    // label would leave this pointer stale.
    EXPECT_EQ(caption->text(), QStringLiteral("Writes a .txt file. No OCR."));
    EXPECT_EQ(caption->toolTip(),
              QStringLiteral(
                  "Keep Layout: spaces keep columns and tables lined up the way they sit on the page. The "
                  "output is a plain text file, so PDF steps after this one skip it. A PDF of scanned "
                  "pages has no text to save."));
}

} // namespace
} // namespace quorvelle::test
