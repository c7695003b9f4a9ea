// Screenshots of the template theme step: the gallery, the property editor on each group, and
// a preview playing. They go to the screenshot folder for a person to look at, and each is
// checked for what it must show: the black preview area, the gallery's pictures, the grid's
// text and the selected colour's swatch, the photos playing in the preview.
#include "TemplateStepFixtures.h"

#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewPresetPanel.h"
#include "steps/template/CDialogStepThemeNewPropertyPanel.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CTemplateListBox.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "widgets/swfview/SwfView.h"

#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace steps;

namespace {

bool Save(const QImage& shot, const std::string& name) {
    return shot.save(QString::fromStdString(tplfix::ScreenshotFolder() + "/" + name));
}

// `r` of `widget` in the coordinates of `page`.
QRect InPage(const QWidget* page, const QWidget* widget, const QRect& r) {
    return QRect(widget->mapTo(page, r.topLeft()), r.size());
}

bool Near(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The share of the area's pixels (every other one each way) within `tolerance` of `colour`.
double Share(const QImage& shot, const QRect& area, QColor colour, int tolerance) {
    int near = 0, all = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            ++all;
            if (Near(shot.pixel(x, y), colour, tolerance)) ++near;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(near) / all;
}

int ColourCount(const QImage& shot, const QRect& area) {
    QSet<QRgb> colours;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) colours.insert(shot.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Pixels darker than a light background: the strokes of text.
int DarkPixels(const QImage& shot, const QRect& area) {
    int dark = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(shot.pixel(x, y)) < 128) ++dark;
        }
    }
    return dark;
}

// A colour value of the template (red in the low byte) as the screen shows it.
QColor FromColorRef(unsigned long value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace

TEST(TemplateStepScreenshotTest, GalleryPropertyGroupsAndPreview) {
    tplfix::TemplateStepEnv env;
    env.AddPhotos(6, 1600, 1200);
    CDialogStepThemeNew page(&env.Manager(), &env.Project());
    page.resize(1100, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CDialogStepThemeNewRightPanel* panel = page.RightPanel();

    // The gallery: an empty black preview area beside the templates' preview pictures.
    {
        const QImage shot = page.grab().toImage();
        EXPECT_TRUE(Save(shot, "template-step-gallery.png"));
        const QRect area = InPage(&page, panel, panel->PreviewArea());
        EXPECT_GT(Share(shot, area, Qt::black, 8), 0.99);
        CTemplateListBox* list = page.Oper()->PresetPanel()->List();
        ASSERT_GE(list->count(), 2);
        for (int row : {0, 1}) {
            const QRect cell =
                InPage(&page, list->viewport(), list->visualItemRect(list->item(row)));
            ASSERT_FALSE(cell.isEmpty()) << row;
            EXPECT_GE(ColourCount(shot, cell), 16) << "no preview picture in row " << row;
            EXPECT_GT(DarkPixels(shot, cell), 20) << "no name under the picture in row " << row;
        }
    }

    QTest::mouseClick(page.Oper()->PresetPanel()->findChild<QPushButton*>(), Qt::LeftButton);
    CThemeTemplateManagerUIWnd* editor = page.Oper()->PropertyPanel()->Editor();
    ASSERT_GE(editor->count(), 1);
    for (int tab = 0; tab < editor->count(); ++tab) {
        SCOPED_TRACE(editor->tabText(tab).toStdString());
        editor->setCurrentIndex(tab);
        auto* grid = qobject_cast<CThemeTemplatePropWnd*>(editor->widget(tab));
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->Model()->rowCount(), 0);
        // A colour property selected shows its swatch in the description area.
        CThemeTemplateItem* colour = nullptr;
        unsigned long value = 0;
        for (CThemeTemplateItem* item : grid->Model()->Items()) {
            if ((item->item_category == 40 || item->item_category == 9011) &&
                item->GetValueULong(value) && value != 0xFFFFFFFFul) {
                colour = item;
                grid->View()->setCurrentIndex(grid->Model()->IndexOfItem(item));
                break;
            }
        }
        const std::string name =
            "template-step-properties-" + editor->tabText(tab).toLower().toStdString() + ".png";
        const QImage shot = page.grab().toImage();
        EXPECT_TRUE(Save(shot, name)) << name;

        // The grid shows its rows' names.
        QTreeView* view = grid->View();
        const QRect firstName =
            InPage(&page, view->viewport(), view->visualRect(grid->Model()->index(0, 0)));
        ASSERT_FALSE(firstName.isEmpty());
        EXPECT_GT(DarkPixels(shot, firstName), 15) << "no text in the grid's first row";
        if (colour != nullptr) {
            const QRect square = grid->Description()->PreviewRect();
            ASSERT_FALSE(square.isEmpty());
            const QRect inside = InPage(&page, grid->Description(), square.adjusted(3, 3, -3, -3));
            EXPECT_GT(Share(shot, inside, FromColorRef(value), 6), 0.95)
                << colour->display_name << " " << std::hex << value;
        }
    }

    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    app::SwfView* movie = panel->Movie();
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(panel->IsPlaying());
    const QRect movieArea = InPage(&page, panel, movie->geometry());
    if (movie->IsAvailable()) {
        // The player reads the preview's configuration and traces each slide it shows; the
        // picture is taken once the second slide is on and the view shows the photo, whose
        // quadrants are red, green and blue (and white).
        QStringList lines;
        QObject::connect(movie, &app::SwfView::traced, movie,
                         [&lines](const QString& line) { lines << line; });
        EXPECT_TRUE(tplfix::WaitUntil([&] { return lines.contains("pv:shown 2"); }, 90))
            << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines.contains("pv:ready 6 overlay")) << lines.join(" | ").toStdString();
        QImage shot;
        const bool photoShown = tplfix::WaitUntil(
            [&] {
                shot = page.grab().toImage();
                for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
                    if (Share(shot, movieArea, c, 40) < 0.02) return false;
                }
                return true;
            },
            60);
        EXPECT_TRUE(Save(shot, "template-step-preview.png"));
        EXPECT_TRUE(photoShown) << "the preview does not show the photo";
    } else {
        // Without the web engine the view says why in one line: not a blank area.
        const QImage shot = page.grab().toImage();
        EXPECT_TRUE(Save(shot, "template-step-preview.png"));
        EXPECT_GT(ColourCount(shot, movieArea), 2);
    }
}
