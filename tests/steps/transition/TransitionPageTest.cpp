// The transition page: the effect list, the durations of one selected photo, applying to the
// selected or all photos, dragging an effect onto a timeline photo, and damaged catalogues.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "PhotoStepFixtures.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/transition/CDialogTransitionEffect.h"
#include "steps/transition/CTransitionListCtrl.h"
#include "widgets/controls/SizerBar.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/swfview/SwfView.h"

#ifdef PICTAVO_SANITIZED
// The web engine behind the preview frees some of its objects with a mismatched size and keeps
// others (and the font library's) until the process ends; only those, for this binary only.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

namespace {

using namespace photofixtures;
using steps::CDialogTransitionEffect;

// Fails the test for any modal window that opens while it lives, and closes that window, so
// that a question nobody expected fails the test instead of waiting for an answer for ever.
class UnexpectedModalWatcher {
public:
    UnexpectedModalWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            seen << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
            ADD_FAILURE() << "unexpected modal window: " << seen.last().toStdString();
            modal->close();
        });
        timer_.start(20);
    }
    QStringList seen;

private:
    QTimer timer_;
};

// A program folder whose transition catalogue the test writes (the rest of the data is absent).
// These run first: the variable that names the folder is set while no web engine thread,
// which reads the environment, has been started by the page tests.
class TransitionCatalogueTest : public ::testing::Test {
protected:
    void Catalogue(const std::string& xml) {
        std::filesystem::create_directories(app_ / "transition_effect");
        std::ofstream(app_ / "transition_effect/transition.xml") << xml;
        env_.Set("PICTAVO_APP_FOLDER", app_.Path());
    }
    TestHome home_;
    testsupport::ScopedTempFolder app_{"transitionapp"};
    testsupport::ScopedEnv env_;
    CAlbumProject project_;
};

TEST_F(TransitionCatalogueTest, ACatalogueAnnouncingMoreThanFiftyTwoShowsFiftyTwoAndSaysWhy) {
    std::string xml = "<Pictavo_Transition Transition_count=\"70\">";
    for (int i = 0; i < 70; ++i) xml += "<transition_data id=\"" + std::to_string(i) + "\"/>";
    Catalogue(xml + "</Pictavo_Transition>");
    CDialogTransitionEffect page(project_);
    EXPECT_EQ(page.List()->model()->rowCount(), 52);
    EXPECT_EQ(page.List()->model()->index(51, 0).data().toString(),
              "[52] Stretch from center with fade");
    EXPECT_TRUE(page.CatalogueProblem().contains("70")) << page.CatalogueProblem().toStdString();
    auto* reason = page.findChild<QLabel*>("catalogueProblem");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), page.CatalogueProblem());
}

TEST_F(TransitionCatalogueTest, DamagedOrMissingCataloguesGiveAnEmptyListAndOneLine) {
    for (const char* xml : {"", "<Pictavo_Transition Transition_count=\"5\"><transition_data"}) {
        if (*xml) {
            Catalogue(xml);
        } else {
            env_.Set("PICTAVO_APP_FOLDER", app_.Path());  // no catalogue at all
        }
        CDialogTransitionEffect page(project_);
        EXPECT_EQ(page.List()->model()->rowCount(), 0);
        EXPECT_FALSE(page.CatalogueProblem().isEmpty());
        EXPECT_FALSE(page.CatalogueProblem().contains('\n'));
        // With no effect the buttons do nothing: no question, no change.
        project_.SetModified(0);
        UnexpectedModalWatcher watcher;
        page.ApplyToSelected();
        EXPECT_TRUE(watcher.seen.isEmpty());
        EXPECT_FALSE(project_.IsModified());
    }
}

class TransitionPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::GetUIDataManager().Clear();
        editor_ = std::make_unique<steps::CDlgEditor>(project_);
        editor_->resize(900, 300);
        editor_->show();
        for (int i = 0; i < 3; ++i) {
            const std::string path = temp_ / ("p" + std::to_string(i) + ".jpg");
            ASSERT_TRUE(WriteSceneJpeg(path, 320, 240, i));
            ASSERT_GE(editor_->AddPhotoFile(path), 0);
            _PHOTO_LIST_NODE* node = project_.GetPhoto(i);
            node->nTransitionEffect = 1;
            node->nTransitionDuration = 2;
            node->nShowDuration = 4;
        }
        page_ = std::make_unique<CDialogTransitionEffect>(project_);
        page_->resize(900, 300);
    }
    void TearDown() override { app::GetUIDataManager().Clear(); }

    void SelectEffect(int effect) {
        page_->List()->setCurrentIndex(page_->List()->model()->index(effect, 0));
    }
    // The message box's caption and text, answered with `button`. The watcher belongs to the
    // page, so a box that never comes cannot reach into a later test.
    void ExpectBox(QMessageBox::StandardButton button, QString* caption, QString* text,
                   bool* answered) {
        auto* timer = new QTimer(page_.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [=] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            *answered = true;
            *caption = box->windowTitle();
            *text = box->text();
            if (QAbstractButton* b = box->button(button)) {
                b->click();
            } else {
                box->close();
            }
        });
        timer->start();
    }

    TestHome home_;
    testsupport::ScopedTempFolder temp_{"transition"};
    CAlbumProject project_;
    std::unique_ptr<steps::CDlgEditor> editor_;
    std::unique_ptr<CDialogTransitionEffect> page_;
};

TEST_F(TransitionPageTest, ListsTheFiftyTwoEffectsWithNamesAndPictures) {
    QAbstractItemModel* model = page_->List()->model();
    ASSERT_EQ(model->rowCount(), 52);
    EXPECT_TRUE(page_->CatalogueProblem().isEmpty()) << page_->CatalogueProblem().toStdString();
    EXPECT_EQ(model->index(29, 0).data().toString(), "[30] Fade in");
    EXPECT_EQ(model->index(29, 0).data(Qt::AccessibleTextRole).toString(), "Fade in");
    EXPECT_FALSE(model->index(0, 0).data(Qt::UserRole + 1).value<QImage>().isNull());
    // Item 0 starts selected, both durations at "default".
    EXPECT_EQ(page_->List()->SelectedEffect(), 0);
    EXPECT_EQ(page_->TransitionDurationCombo()->currentText(), "default");
    EXPECT_EQ(page_->ShowDurationCombo()->currentText(), "default");
    EXPECT_EQ(page_->TransitionDurationCombo()->count(), 11);
    EXPECT_EQ(page_->ShowDurationCombo()->count(), 16);
    EXPECT_EQ(page_->ShowDurationCombo()->itemText(1), "1 seconds");
    // Every control a user acts on has a name.
    for (QWidget* w :
         {static_cast<QWidget*>(page_->List()), static_cast<QWidget*>(page_->ApplyAllButton()),
          static_cast<QWidget*>(page_->ApplySelectedButton()),
          static_cast<QWidget*>(page_->TransitionDurationCombo()),
          static_cast<QWidget*>(page_->ShowDurationCombo())}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    }
}

TEST_F(TransitionPageTest, OneSelectedPhotoShowsItsEffectAndDurations) {
    _PHOTO_LIST_NODE* node = project_.GetPhoto(1);
    node->nTransitionEffect = 12;
    node->nShowDuration = 5;
    node->nTransitionDuration = 3;
    // The editor tells about the one selected photo; the shell connects the two.
    QObject::connect(editor_.get(), &steps::CDlgEditor::photoTransitionShown, page_.get(),
                     [this](_PHOTO_LIST_NODE* n) { page_->ShowPhotoTransition(n); });
    QSignalSpy previews(page_.get(), &CDialogTransitionEffect::previewStarted);
    page_->show();
    editor_->SelectRows({1});
    EXPECT_EQ(page_->List()->SelectedEffect(), 12);
    EXPECT_EQ(page_->List()->currentIndex().data().toString(), "[13] mosaic");
    EXPECT_EQ(page_->ShowDurationCombo()->currentText(), "5 seconds");
    EXPECT_EQ(page_->TransitionDurationCombo()->currentText(), "3 seconds");
    ASSERT_FALSE(previews.isEmpty());
    EXPECT_EQ(previews.last().at(0).toInt(), 12);
    EXPECT_EQ(page_->PreviewEffect(), 12);

    // A show duration beyond the list shows no selection; a null record changes nothing.
    node->nShowDuration = 20;
    page_->ShowPhotoTransition(node);
    EXPECT_EQ(page_->ShowDurationCombo()->currentIndex(), -1);
    page_->ShowPhotoTransition(nullptr);
    EXPECT_EQ(page_->List()->SelectedEffect(), 12);
}

TEST_F(TransitionPageTest, ApplyToSelectedWithNothingSelectedSaysSo) {
    editor_->SelectRows({});
    project_.SetModified(0);
    QString caption, text;
    bool answered = false;
    ExpectBox(QMessageBox::Ok, &caption, &text, &answered);
    SelectEffect(29);
    QTest::mouseClick(page_->ApplySelectedButton(), Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_EQ(caption, "No photo selected");
    EXPECT_EQ(text, "Please select the photos you want to apply transition effect.");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(project_.GetPhoto(i)->nTransitionEffect, 1);
    EXPECT_FALSE(project_.IsModified());
}

TEST_F(TransitionPageTest, ApplyToSelectedGivesTheSelectedPhotosEffectAndDurations) {
    editor_->SelectRows({0, 2});
    SelectEffect(29);
    page_->TransitionDurationCombo()->setCurrentIndex(0);  // "default" passes 0
    page_->ShowDurationCombo()->setCurrentIndex(7);
    QTest::mouseClick(page_->ApplySelectedButton(), Qt::LeftButton);
    for (int i : {0, 2}) {
        EXPECT_EQ(project_.GetPhoto(i)->nTransitionEffect, 29);
        EXPECT_EQ(project_.GetPhoto(i)->nTransitionDuration, 0);
        EXPECT_EQ(project_.GetPhoto(i)->nShowDuration, 7);
    }
    EXPECT_EQ(project_.GetPhoto(1)->nTransitionEffect, 1);
    EXPECT_TRUE(project_.IsModified());
}

TEST_F(TransitionPageTest, ApplyToAllAsksFirstAndNoChangesNothing) {
    SelectEffect(29);
    page_->TransitionDurationCombo()->setCurrentIndex(3);
    page_->ShowDurationCombo()->setCurrentIndex(6);
    struct Case {
        QMessageBox::StandardButton answer;
        int expectedEffect;
    };
    for (const Case& k : {Case{QMessageBox::No, 1}, Case{QMessageBox::Yes, 29}}) {
        QString caption, text;
        bool answered = false;
        ExpectBox(k.answer, &caption, &text, &answered);
        QTest::mouseClick(page_->ApplyAllButton(), Qt::LeftButton);
        ASSERT_TRUE(answered);
        EXPECT_EQ(caption, "Apply to All?");
        EXPECT_EQ(text, "Do you want to apply transition effect and duration to all photos?");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(project_.GetPhoto(i)->nTransitionEffect, k.expectedEffect);
            EXPECT_EQ(project_.GetPhoto(i)->nTransitionDuration,
                      k.answer == QMessageBox::Yes ? 3 : 2);
            EXPECT_EQ(project_.GetPhoto(i)->nShowDuration, k.answer == QMessageBox::Yes ? 6 : 4);
        }
    }
}

TEST_F(TransitionPageTest, DraggingFadeInOntoAPhotoKeepsItsDurations) {
    SelectEffect(29);
    steps::CTimelineListCtrl* timeline = editor_->List();
    QMimeData* mime = page_->List()->model()->mimeData({page_->List()->model()->index(29, 0)});
    ASSERT_NE(mime, nullptr);
    std::unique_ptr<QMimeData> owned(mime);
    EXPECT_FALSE(page_->List()->MakeDragImage(29).isNull());
    EXPECT_TRUE(page_->List()->MakeDragImage(52).isNull());

    QWidget* target = timeline->viewport();
    const QPoint onPhoto = timeline->visualRect(timeline->model()->index(1, 0)).center();
    const QPoint empty(target->width() - 5, target->height() - 5);
    QDragEnterEvent enter(onPhoto, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Over empty space the pointer says a drop would do nothing; over a photo, that it copies.
    QDragMoveEvent overEmpty(empty, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &overEmpty);
    EXPECT_FALSE(overEmpty.isAccepted());
    QDragMoveEvent overPhoto(onPhoto, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &overPhoto);
    EXPECT_TRUE(overPhoto.isAccepted());
    EXPECT_EQ(timeline->DropHighlight(), 1);
    EXPECT_TRUE(timeline->TransitionDropLook());
    QDropEvent drop(onPhoto, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(project_.GetPhoto(1)->nTransitionEffect, 29);
    EXPECT_EQ(project_.GetPhoto(1)->nTransitionDuration, 2);
    EXPECT_EQ(project_.GetPhoto(1)->nShowDuration, 4);
    EXPECT_EQ(project_.GetPhoto(0)->nTransitionEffect, 1);
    EXPECT_EQ(project_.GetPhoto(2)->nTransitionEffect, 1);
    EXPECT_EQ(timeline->DropHighlight(), -1);

    // A drop on the empty area changes no photo.
    QDropEvent dropEmpty(empty, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEmpty);
    for (int i : {0, 2}) EXPECT_EQ(project_.GetPhoto(i)->nTransitionEffect, 1);
}

TEST_F(TransitionPageTest, SizerMoveBecomesTheProjectsSplitterPosition) {
    page_->show();
    const int before = page_->ListWidth();
    QSignalSpy moved(page_->Sizer(), &app::CSizerBar::sizerMoved);
    const QPoint grab(page_->Sizer()->width() / 2, page_->Sizer()->height() / 2);
    QTest::mousePress(page_->Sizer(), Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(page_->Sizer(), grab + QPoint(-60, 0));
    QTest::mouseRelease(page_->Sizer(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(-60, 0));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(page_->ListWidth(), before - 60);
    EXPECT_EQ(project_.GetSplitTransition(), before - 60);
}

TEST_F(TransitionPageTest, ScreenshotWithThePreviewPlaying) {
    page_->resize(1000, 330);
    page_->show();
    SelectEffect(29);
    app::SwfView* preview = page_->Preview();
    ASSERT_NE(preview, nullptr);
    if (!preview->IsAvailable()) GTEST_SKIP() << preview->UnavailableReason().toStdString();
    // The picture is taken in the middle of the effect: the page is grabbed every 100 ms
    // from the preview's "pv:preview" trace to its "pv:preview-done", and the middle grab kept.
    bool running = false, done = false;
    QObject::connect(preview, &app::SwfView::traced, page_.get(), [&](const QString& line) {
        if (line.startsWith(QStringLiteral("pv:preview-done")))
            done = running;
        else if (line.startsWith(QStringLiteral("pv:preview ")))
            running = true;
    });
    std::vector<QImage> frames;
    QElapsedTimer sinceGrab;
    const bool ran = WaitUntil(
        [&] {
            if (running && !done && (frames.empty() || sinceGrab.elapsed() >= 100)) {
                frames.push_back(page_->grab().toImage());
                sinceGrab.start();
            }
            return done;
        },
        60000);
    ASSERT_TRUE(ran) << "the preview did not run its effect";
    // A loaded machine's window thread may grab only twice while the effect runs.
    ASSERT_GE(frames.size(), 2u);
    // The effect changed the picture while it ran.
    EXPECT_NE(frames.front(), frames.back());
    const QByteArray dir = qgetenv("PICTAVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        frames[frames.size() / 2].save(QString::fromLocal8Bit(dir) +
                                       QStringLiteral("/transition-page.png"));
    }
}

}  // namespace
