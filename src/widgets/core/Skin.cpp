/*
 * Turns a picture number into a file path, renders that SVG once and answers later requests from a
 * process-wide cache.
 */
#include "widgets/core/Skin.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/AppFolder.h"

namespace app {

namespace {

QHash<int, QPixmap>& Cache() {
    static QHash<int, QPixmap> cache;
    return cache;
}

}  // namespace

QString SkinPath(int id) {
    return QString::fromStdString(GetAppFolder()) + QStringLiteral("/skin/%1.svg").arg(id);
}

QPixmap LoadSkinPixmap(int id) {
    // The key is the number alone, so a cached picture outlives a change of program folder until
    // ClearSkinCache runs.
    if (const auto it = Cache().constFind(id); it != Cache().constEnd()) {
        return *it;
    }
    const QString path = SkinPath(id);
    // Failures are not cached: a file that appears later is picked up by the next call.
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QSvgRenderer renderer(path);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    // Drawn at device pixel ratio 1: the layouts count in the pictures' own pixels.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved from.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    Cache().insert(id, pixmap);
    return pixmap;
}

void ClearSkinCache() {
    Cache().clear();
}

}  // namespace app
