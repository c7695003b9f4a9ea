/*
 * Draws repeatable landscape pictures and writes them, flat colours or raw bytes as files for the
 * tests to load. It also keeps the event loop turning while a test waits for a condition, and
 * points the home and settings variables at a temporary folder. Linking it in registers a global
 * test environment too, which creates the image caches before the first test and destroys them
 * after the last.
 */
#include "PhotoStepFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <fstream>
#include <random>

#include "image/ImageCache.h"

#include <gtest/gtest.h>

namespace photofixtures {

// Every random value comes from one generator in sequence, so the same size and seed repeat the
// picture. Adding, removing or moving a uni() call changes everything drawn after it. Layers are
// painted from back to front, each covering the one before.
QImage Scene(int width, int height, int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed * 7919 + 17));
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    // Sky from a time of day picked by the seed: day blue, warm evening, or grey morning.
    static const QColor skies[][2] = {{QColor(70, 130, 205), QColor(190, 220, 245)},
                                      {QColor(40, 50, 110), QColor(250, 170, 100)},
                                      {QColor(120, 140, 160), QColor(225, 228, 230)},
                                      {QColor(30, 110, 190), QColor(160, 210, 240)}};
    // The seed must not be negative, as the remainder would then index before the table. Seed 5
    // picks row 1, the evening sky.
    const auto& sky = skies[seed % 4];
    QLinearGradient sg(0, 0, 0, h * 0.65);
    sg.setColorAt(0, sky[0]);
    sg.setColorAt(1, sky[1]);
    p.fillRect(img.rect(), sg);
    // Sun or moon.
    const double sx = uni(0.15, 0.85) * w, sy = uni(0.12, 0.35) * h, sr = uni(0.04, 0.07) * w;
    // The glow reaches three times the disc radius: opaque at the centre, fainter at 0.3 of the
    // way and fully transparent at the rim, so no hard edge shows.
    QRadialGradient sun(sx, sy, sr * 3);
    sun.setColorAt(0, QColor(255, 250, 220, 255));
    sun.setColorAt(0.3, QColor(255, 240, 180, 160));
    sun.setColorAt(1, QColor(255, 240, 180, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(sx, sy), sr * 3, sr * 3);
    // Clouds.
    for (int c = 0; c < 4; ++c) {
        const double cx = uni(0, w), cy = uni(0.08, 0.4) * h;
        p.setBrush(QColor(255, 255, 255, static_cast<int>(uni(60, 140))));
        for (int k = 0; k < 5; ++k) {
            p.drawEllipse(QPointF(cx + uni(-0.08, 0.08) * w, cy + uni(-0.02, 0.02) * h),
                          uni(0.04, 0.09) * w, uni(0.015, 0.03) * h);
        }
    }
    // Three ranges of hills, farther ones paler.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path;
        // The base lines lie at 0.5, 0.6 and 0.7 of the height, so each nearer range starts lower
        // and leaves the one behind it visible.
        const double base = h * (0.5 + 0.1 * layer);
        path.moveTo(0, h);
        path.lineTo(0, base);
        const int steps = 12;
        double y = base;
        for (int i = 1; i <= steps; ++i) {
            // Nearer ranges vary less: peaks rise up to 0.18, 0.14 and 0.10 of the height above
            // their base. For the first range y lies between 0.32 and 0.5 of the height.
            y = base - uni(0.0, 0.18 - 0.04 * layer) * h;
            // Each of the 12 curves bends through a control point at the middle of its stretch, at
            // or above its end point. The last one ends exactly at the right edge.
            path.quadTo(w * (i - 0.5) / steps, y - uni(0, 0.05) * h, w * i / steps, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        const int g = 90 + layer * 30;
        const QColor hill =
            layer == 0 ? QColor(110, 130, 150) : QColor(40 + layer * 15, g, 50 + layer * 10);
        p.setBrush(hill);
        p.drawPath(path);
    }
    // Water with a reflection of the sky, for half of the pictures.
    if (seed % 2 == 0) {
        QLinearGradient wg(0, h * 0.78, 0, h);
        // The sky colours are swapped and darkened: the horizon colour lies at the far edge of the
        // water and the upper sky colour at the bottom, as in a mirror.
        wg.setColorAt(0, sky[1].darker(115));
        wg.setColorAt(1, sky[0].darker(140));
        p.setBrush(wg);
        p.drawRect(QRectF(0, h * 0.8, w, h * 0.2));
    }
    // A few trees in the foreground.
    for (int t = 0; t < 6; ++t) {
        const double tx = uni(0, w), ty = h * uni(0.78, 0.95), th = h * uni(0.08, 0.18);
        p.setBrush(QColor(30, static_cast<int>(uni(60, 90)), 35));
        QPolygonF tree;
        tree << QPointF(tx, ty - th) << QPointF(tx - th * 0.3, ty) << QPointF(tx + th * 0.3, ty);
        p.drawPolygon(tree);
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return img;
}

bool WriteSceneJpeg(const std::string& path, int width, int height, int seed) {
    return Scene(width, height, seed).save(QString::fromStdString(path), "JPG", 88);
}

bool WriteFlatJpeg(const std::string& path, int width, int height, QColor colour) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(QString::fromStdString(path), "JPG", 95);
}

// Binary mode keeps line ends as given, and the string carries its own length, so zero bytes
// inside it are written too.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The condition is tested before the clock, so one that already holds returns true without
// dispatching any event, and even a limit of 0 gets one test. The short sleep leaves processor
// time to worker threads whose results are awaited.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    const QByteArray dir = qgetenv("PICTAVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    widget.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}

// The header declares temp_ before env_, so the folder exists when the variables are set. Anything
// that reads these variables has to be created after this object, which is why fixtures declare it
// first.
TestHome::TestHome() {
    env_.Set("HOME", temp_.Path());
    env_.Set("XDG_CONFIG_HOME", temp_ / "config");
    env_.Set("XDG_DATA_HOME", temp_ / "data");
    env_.Set("XDG_DOCUMENTS_DIR", temp_ / "docs");
}

// The application's caches exist for the whole run of the program; so for the test binary.
namespace {
class CacheEnvironment : public ::testing::Environment {
public:
    void SetUp() override { image::CreateImageCaches(); }
    void TearDown() override { image::DestroyImageCaches(); }
};
// Runs during static initialisation, before the tests start. GoogleTest owns the environment and
// deletes it, so nothing here may.
const auto* const kCaches = ::testing::AddGlobalTestEnvironment(new CacheEnvironment);
}  // namespace

}  // namespace photofixtures
