#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace app {

// One text an SVG picture draws: its words and where they stand, in the picture's pixels.
struct PictureText {
    QString text;
    QPointF anchor;  // the text's anchor point (start, middle or end of its baseline)
    double top = 0;  // the band of the picture the text's line fills, roughly
    double bottom = 0;
};

// The texts an SVG picture draws (its <text> elements, placed by their groups' transforms), in
// document order. Texts of definitions, masks and hidden elements are left out; an unreadable
// picture draws none.
QList<PictureText> ReadPictureTexts(const QByteArray& svg);
QList<PictureText> ReadPictureTextsOfFile(const QString& path);

// What the eye reads in `area` of a picture: the texts anchored there, line by line from the
// top (texts whose bands overlap share a line) and left to right within a line, joined by
// spaces. Empty when the area shows no text.
QString CaptionIn(const QList<PictureText>& texts, const QRectF& area);

}  // namespace app
