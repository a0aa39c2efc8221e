/*
 * Turns symbol names into icons drawn from bundled SVG files. symbolIcon finds the resource path
 * in one static table and wraps it in an icon engine; nothing is rendered until the icon is
 * painted or asked for a pixmap. The engine then picks a colour from the mode, the tint and the
 * application's palette, and reuses a pixmap from the shared QPixmapCache when path, size and
 * colour all match. Since the palette is read at each drawing, an untinted icon follows a theme
 * change without being made again.
 */
#include "ui/kit/Icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <map>

namespace quorvelle::ui {
namespace {

// Symbol name → file in the bundled set. Several symbols may share a drawing.
const std::map<QString, QString>& symbolTable() {
    // Built on the first call and shared from then on. The map keeps its keys sorted, which gives
    // knownSymbolNames its order.
    static const std::map<QString, QString> table = {
        {"arrow.down.backward.square", "arrow-down-left"},
        {"arrow.down.circle", "circle-arrow-down"},
        {"arrow.down.circle.dotted", "progress-down"},
        {"arrow.down.doc", "file-download"},
        {"arrow.down.right.and.arrow.up.left", "arrows-diagonal-minimize-2"},
        {"arrow.right", "arrow-right"},
        {"arrow.triangle.2.circlepath", "refresh"},
        {"arrow.up.forward.square", "external-link"},
        {"arrow.up.left.and.arrow.down.right", "arrows-diagonal"},
        {"character.cursor.ibeam", "cursor-text"},
        {"checkmark", "check"},
        {"checkmark.circle.fill", "circle-check-filled"},
        {"checkmark.seal.fill", "rosette-discount-check-filled"},
        {"chevron.down", "chevron-down"},
        {"chevron.left", "chevron-left"},
        {"chevron.left.chevron.right", "code"},
        {"chevron.right", "chevron-right"},
        {"circle", "circle"},
        {"circle.dotted", "circle-dashed"},
        {"circle.lefthalf.filled", "circle-half"},
        {"desktopcomputer", "device-desktop"},
        {"doc", "file"},
        {"doc.on.doc", "copy"},
        {"doc.plaintext", "file-text"},
        {"envelope", "mail"},
        {"exclamationmark.circle", "alert-circle"},
        {"exclamationmark.circle.fill", "alert-circle-filled"},
        {"exclamationmark.octagon", "alert-octagon"},
        {"exclamationmark.triangle", "alert-triangle"},
        {"exclamationmark.triangle.fill", "alert-triangle-filled"},
        {"eye", "eye"},
        {"film", "movie"},
        {"gearshape", "settings"},
        {"globe", "world"},
        {"info.circle", "info-circle"},
        {"line.3.horizontal", "menu-2"},
        {"location.slash", "map-pin-off"},
        {"lock.shield", "shield-lock"},
        {"minus.circle", "circle-minus"},
        {"music.note", "music"},
        {"music.note.list", "playlist"},
        {"number", "hash"},
        {"person.badge.shield.checkmark", "user-shield"},
        {"photo", "photo"},
        {"photo.on.rectangle", "library-photo"},
        {"photo.stack", "library-photo"},
        {"play.fill", "player-play-filled"},
        {"plus", "plus"},
        {"questionmark.circle", "help-circle"},
        {"questionmark.square", "help-square"},
        {"rotate.right", "rotate-clockwise"},
        {"shippingbox", "package"},
        {"square.and.arrow.down", "download"},
        {"square.stack.3d.up", "stack-2"},
        {"stop.circle", "circle-stop"},
        {"waveform", "waveform"},
        {"wrench.and.screwdriver", "tools"},
        {"xmark", "x"},
        {"xmark.octagon.fill", "circle-x-filled"},
        {"xmark.seal", "rosette-discount-check-off"},
    };
    return table;
}

// Renders the drawing in black on transparent and then replaces every covered pixel's colour by the
// tint, keeping the drawing's coverage as alpha.
class TintedSymbolEngine final : public QIconEngine {
public:
    // An invalid tint is allowed and means that the palette decides the colour at drawing time.
    TintedSymbolEngine(QString resourcePath, QColor tint) : m_path(std::move(resourcePath)), m_tint(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Rendering is done in device pixels: a 16 by 16 rectangle at ratio 2 asks for a 32 by 32
        // pixmap, which stays sharp. Without a device the ratio is 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = render(rect.size() * ratio, mode, state);
        // Makes the 32 pixels span 16 logical units again. Setting the ratio detaches this copy,
        // so the cached pixmap keeps its own.
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return render(size, mode, state);
    }

    // Path and tint are the whole state; rendered pixmaps live in the shared cache, where a clone
    // finds the same entries.
    QIconEngine* clone() const override { return new TintedSymbolEngine(m_path, m_tint); }

    QString key() const override { return QStringLiteral("quorvelle-symbol"); }

private:
    // The order of the tests matters. Disabled comes first, so a tinted icon greys out too; a
    // valid tint then wins over the selection, and only an untinted icon turns to HighlightedText
    // when selected.
    QColor colourFor(QIcon::Mode mode) const {
        // The application's palette, because an icon engine is not told which widget it paints
        // for.
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (m_tint.isValid())
            return m_tint;
        return palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText);
    }

    // The state parameter is unnamed because on and off look alike; only path, size and colour
    // shape the result.
    QPixmap render(const QSize& size, QIcon::Mode mode, QIcon::State) const {
        // An empty size gives a null pixmap before any painter is opened on an image without
        // pixels.
        if (size.isEmpty())
            return {};
        const QColor colour = colourFor(mode);
        // The resolved colour is in the key, not the mode, so modes that share a colour share an
        // entry and a new theme colour misses the old one. Opaque red at 32 by 32 ends the key in
        // "|32x32|ffff0000".
        const QString cacheKey = QStringLiteral("%1|%2x%3|%4")
                                     .arg(m_path)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(colour.rgba(), 0, 16);
        QPixmap cached;
        if (QPixmapCache::find(cacheKey, &cached))
            return cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the tinting below relies on zero alpha wherever
        // the drawing leaves no mark.
        image.fill(Qt::transparent);
        QSvgRenderer renderer(m_path);
        if (renderer.isValid()) {
            QPainter painter(&image);
            // Square drawings keep their proportions in a non-square rectangle.
            const int side = std::min(size.width(), size.height());
            // Centres the square: in 32 by 20 the side is 20 and the drawing starts at x 6, y 0.
            const QRectF target((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
            renderer.render(&painter, target);
            // SourceIn multiplies the fill by the alpha already there: with an opaque tint, a
            // half-covered edge pixel becomes the tint at half opacity, and an untouched pixel
            // stays transparent.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
        }
        QPixmap result = QPixmap::fromImage(image);
        QPixmapCache::insert(cacheKey, result);
        return result;
    }

    QString m_path;
    QColor m_tint;
};

} // namespace

QString symbolResourcePath(const QString& symbolName) {
    // The table holds bare file names, so "film" becomes ":/icons/movie.svg". An unknown name
    // gives an empty string, which symbolIcon takes as its sign to stop.
    const auto found = symbolTable().find(symbolName);
    return found == symbolTable().end() ? QString() : QStringLiteral(":/icons/%1.svg").arg(found->second);
}

const QLoggingCategory& symbolLog() {
    // Made on first use, so the category exists whenever a warning is logged, whatever the order
    // of static initialisation.
    static const QLoggingCategory category("com.harvik.Quorvelle.symbols");
    return category;
}

QIcon symbolIcon(const QString& symbolName, const QColor& tint) {
    const QString path = symbolResourcePath(symbolName);
    if (path.isEmpty()) {
        // A view naming a symbol the table lacks draws nothing where a mark belongs. An empty name
        // asks for no symbol.
        if (!symbolName.isEmpty())
            qCWarning(symbolLog, "No icon for the symbol \"%s\"", qUtf8Printable(symbolName));
        return {};
    }
    // The QIcon owns the engine and deletes it with its last copy.
    return QIcon(new TintedSymbolEngine(path, tint));
}

QStringList knownSymbolNames() {
    QStringList names;
    for (const auto& entry : symbolTable())
        names << entry.first;
    return names;
}

} // namespace quorvelle::ui
