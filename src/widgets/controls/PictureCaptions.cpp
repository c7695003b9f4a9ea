/*
 * Finds the words that an SVG picture draws inside a given rectangle. ReadPictureTexts walks the
 * XML once with a stack of inherited settings and records each visible text with its anchor and
 * vertical band in picture coordinates. CaptionIn then selects the texts anchored in the
 * rectangle, groups them into lines by their bands and joins them in reading order. Input that
 * cannot be read gives an empty list and so an empty caption.
 */
#include "widgets/controls/PictureCaptions.h"

#include <QFile>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

namespace {

// SVG's default font size.
constexpr double kDefaultFontSize = 16.0;
// A line of text fills about this much of its font size above and below its baseline.
constexpr double kAscent = 0.8;
constexpr double kDescent = 0.2;

// The first number of an attribute such as "12", "12px" or a list "12 30 48".
const QRegularExpression& NumberPattern() {
    // A sign can also start a new number, so "10-5" is read as 10 and -5.
    static const QRegularExpression number(
        QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    return number;
}

QList<double> Numbers(const QString& text) {
    QList<double> values;
    for (auto it = NumberPattern().globalMatch(text); it.hasNext();) {
        values.append(it.next().captured(0).toDouble());
    }
    return values;
}

double FirstNumber(QStringView value, double fallback) {
    const QList<double> values = Numbers(value.toString());
    return values.isEmpty() ? fallback : values.front();
}

// An SVG transform list: translate, scale, rotate, matrix (skews are not used by our pictures).
QTransform ParseTransform(const QString& list) {
    static const QRegularExpression item(QStringLiteral("(\\w+)\\s*\\(([^)]*)\\)"));
    QTransform result;
    for (auto it = item.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1);
        const QList<double> v = Numbers(m.captured(2));
        QTransform t;
        if (kind == QLatin1String("translate") && !v.isEmpty()) {
            t.translate(v[0], v.size() > 1 ? v[1] : 0.0);
        } else if (kind == QLatin1String("scale") && !v.isEmpty()) {
            t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        } else if (kind == QLatin1String("rotate") && !v.isEmpty()) {
            // Each QTransform call acts before the earlier ones, so a point is first moved by
            // minus the centre, then rotated, then moved back.
            if (v.size() >= 3) t.translate(v[1], v[2]);
            t.rotate(v[0]);
            if (v.size() >= 3) t.translate(-v[1], -v[2]);
        } else if (kind == QLatin1String("matrix") && v.size() == 6) {
            // Qt takes the matrix row by row with a third column, so the six SVG values go in with
            // 0, 0 and 1 between and after them.
            t.setMatrix(v[0], v[1], 0, v[2], v[3], 0, v[4], v[5], 1);
        }
        // Each item applies inside the ones before it.
        result = t * result;
    }
    return result;
}

// A presentation property from its attribute or from the element's style.
QString Property(const QXmlStreamAttributes& attributes, QLatin1String name) {
    if (attributes.hasAttribute(name)) return attributes.value(name).toString().trimmed();
    const QString style = attributes.value(QLatin1String("style")).toString();
    for (const QString& part : style.split(QLatin1Char(';'))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // From "fill:red; font-size: 12px" the name font-size gives "12px"; parts without a name
        // before the colon are skipped.
        if (colon > 0 && part.left(colon).trimmed() == name) return part.mid(colon + 1).trimmed();
    }
    return {};
}

// The settings an element passes on to its children. Each child starts from a copy, so once
// `drawn` is false it stays false for everything below.
struct Scope {
    QTransform transform;
    double fontSize = kDefaultFontSize;
    bool drawn = true;
};

bool NeverDrawn(QStringView element) {
    return element == QLatin1String("defs") || element == QLatin1String("symbol") ||
           element == QLatin1String("clipPath") || element == QLatin1String("mask") ||
           element == QLatin1String("pattern") || element == QLatin1String("marker") ||
           element == QLatin1String("title") || element == QLatin1String("desc") ||
           element == QLatin1String("metadata");
}

}  // namespace

QList<PictureText> ReadPictureTexts(const QByteArray& svg) {
    QList<PictureText> texts;
    QXmlStreamReader xml(svg);
    // The bottom entry belongs to no element and is never popped, so back() is valid throughout.
    std::vector<Scope> scopes{Scope{}};
    // The text element being read: its depth in `scopes`, its words and its place.
    int textDepth = -1;
    QString words;
    PictureText current;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes a = xml.attributes();
            Scope scope = scopes.back();
            // The element's own transform applies first, then those of its ancestors.
            scope.transform =
                ParseTransform(a.value(QLatin1String("transform")).toString()) * scope.transform;
            if (const QString size = Property(a, QLatin1String("font-size")); !size.isEmpty()) {
                scope.fontSize = FirstNumber(size, scope.fontSize);
            }
            if (NeverDrawn(xml.name()) ||
                Property(a, QLatin1String("display")) == QLatin1String("none") ||
                Property(a, QLatin1String("visibility")) == QLatin1String("hidden")) {
                scope.drawn = false;
            }
            scopes.push_back(scope);
            if (xml.name() == QLatin1String("text") && textDepth < 0 && scope.drawn) {
                // The depth is taken after the push, so it matches again only at this element's
                // own end tag. For a text directly under the root it is 3, and a tspan inside has
                // 4, so the end of the tspan does not finish the text.
                textDepth = static_cast<int>(scopes.size());
                words.clear();
                const double x = FirstNumber(a.value(QLatin1String("x")), 0.0);
                const double y = FirstNumber(a.value(QLatin1String("y")), 0.0);
                current = PictureText{};
                current.anchor = scope.transform.map(QPointF(x, y));
                // Both band edges go through the transform, and min and max below restore their
                // order if it flips the picture. Without a transform, font size 20 at baseline 50
                // gives a band from 34 to 54.
                const double above =
                    scope.transform.map(QPointF(x, y - kAscent * scope.fontSize)).y();
                const double below =
                    scope.transform.map(QPointF(x, y + kDescent * scope.fontSize)).y();
                current.top = std::min(above, below);
                current.bottom = std::max(above, below);
            }
        } else if (token == QXmlStreamReader::Characters && textDepth > 0 && scopes.back().drawn) {
            words += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (textDepth == static_cast<int>(scopes.size())) {
                current.text = words.simplified();
                if (!current.text.isEmpty()) texts.append(current);
                textDepth = -1;
            }
            if (scopes.size() > 1) scopes.pop_back();
        }
    }
    // A parse error also discards the texts found before it.
    if (xml.hasError()) return {};
    return texts;
}

QList<PictureText> ReadPictureTextsOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ReadPictureTexts(file.readAll());
}

QString CaptionIn(const QList<PictureText>& texts, const QRectF& area) {
    std::vector<PictureText> inside;
    for (const PictureText& t : texts) {
        // Only the anchor decides, not the extent of the words. QRectF counts its edges as inside,
        // so an anchor on an edge shared by two buttons belongs to both.
        if (area.contains(t.anchor)) inside.push_back(t);
    }
    std::stable_sort(inside.begin(), inside.end(),
                     [](const PictureText& a, const PictureText& b) { return a.top < b.top; });
    // Lines: texts whose bands overlap the line's band so far (a tall numeral beside two
    // rows of words makes one line with them).
    struct Line {
        double bottom;
        std::vector<PictureText> texts;
    };
    std::vector<Line> lines;
    for (const PictureText& t : inside) {
        // The texts are sorted by top, so comparing with the latest line is enough. A numeral with
        // band 10 to 50 keeps rows at 12 to 24 and 30 to 42 in its line, while a text starting at
        // 50 opens the next.
        if (lines.empty() || t.top >= lines.back().bottom) {
            lines.push_back(Line{t.bottom, {}});
        }
        lines.back().bottom = std::max(lines.back().bottom, t.bottom);
        lines.back().texts.push_back(t);
    }
    QStringList words;
    for (Line& line : lines) {
        std::stable_sort(line.texts.begin(), line.texts.end(),
                         [](const PictureText& a, const PictureText& b) {
                             // Anchors at x 40 and 40.3 count as one column and are read from top
                             // to bottom. The numeral at x 5 therefore comes first, followed by
                             // the upper and then the lower row.
                             if (std::abs(a.anchor.x() - b.anchor.x()) > 0.5)
                                 return a.anchor.x() < b.anchor.x();
                             return a.anchor.y() < b.anchor.y();
                         });
        for (const PictureText& t : line.texts) words.append(t.text);
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace app
