#include "ui/kit/ElidedText.h"

#include "ui/kit/Style.h"

#include <QFont>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Short file names in the list's fonts: given their measured width they stay whole, a point less
// cuts them with "…" within the room.
TEST(ElidedText, CutsOnlyWhatIsWiderThanItsRoom) {
    const QStringList names = {"a.png",       "b.png",         "d.png",
                               "photo-1.png", "IMG_0042.HEIC", "Résumé – final.pdf"};
    for (const QFont& font :
         {ui::textFont(ui::TextStyle::body), ui::textFont(ui::TextStyle::body, QFont::Medium),
          ui::textFont(ui::TextStyle::caption)}) {
        const QFontMetrics metrics(font);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + " at " + font.toString().toStdString());
            const int width = metrics.horizontalAdvance(name);
            EXPECT_EQ(ui::elidedToFit(metrics, name, Qt::ElideMiddle, width), name);
            EXPECT_EQ(ui::elidedToFit(metrics, name, Qt::ElideRight, width + 10), name);
            const QString cut = ui::elidedToFit(metrics, name, Qt::ElideMiddle, width - 1);
            EXPECT_NE(cut, name);
            EXPECT_LE(metrics.horizontalAdvance(cut), width - 1);
        }
    }
}

} // namespace
} // namespace quorvelle
