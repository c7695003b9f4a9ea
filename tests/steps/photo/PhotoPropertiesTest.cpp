// The photo properties page writes its texts back into the bound photo.
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../../widgets/options/ModalAnswer.h"
#include "PhotoStepFixtures.h"
#include "steps/photo/CDialogPhotoProperties.h"
#include "steps/photo/CDlgEditor.h"

namespace {

using namespace photofixtures;

// Binds a properties page to an editor holding three small photos whose titles start as p0, p1 and
// p2. page_ and editor_ are both built from project_ and declared after it, so they are destroyed
// first.
class PhotoPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const std::string path = temp_ / ("p" + std::to_string(i) + ".jpg");
            ASSERT_TRUE(WriteFlatJpeg(path, 32, 24, Qt::gray));
            ASSERT_EQ(editor_.AddPhotoFile(path), i);
        }
        page_.SetEditor(&editor_);
        // Selecting rows in the editor emits photoBound, and this connection carries the photo to
        // the page. Without it SelectRows would leave the page showing no photo.
        QObject::connect(&editor_, &steps::CDlgEditor::photoBound, &page_,
                         &steps::CDialogPhotoProperties::SetPhoto);
        page_.show();
    }

    TestHome home_;
    testsupport::ScopedTempFolder temp_{"props"};
    CAlbumProject project_;
    steps::CDlgEditor editor_{project_};
    steps::CDialogPhotoProperties page_{project_};
};

TEST_F(PhotoPropertiesTest, TypingWritesTitleDescriptionAndLinkBack) {
    editor_.SelectRows({1});
    // Points at the project's own record, so each check below sees what the page wrote without
    // fetching it again.
    _PHOTO_LIST_NODE* node = project_.GetPhoto(1);
    ASSERT_EQ(page_.Photo(), node);
    EXPECT_EQ(page_.TitleEdit()->text(), QStringLiteral("p1"));
    project_.SetModified(0);

    // The field still holds "p1", which would take up two of the 100 characters that are kept.
    // After clearing, 120 typed letters leave exactly 100 in the record.
    page_.TitleEdit()->clear();
    QTest::keyClicks(page_.TitleEdit(), QString(120, QLatin1Char('t')));
    EXPECT_EQ(std::string(image::NodeText(node->szTitle)), std::string(100, 't'));
    page_.DescriptionEdit()->setPlainText(QStringLiteral("Sunset over the bay\nsecond line"));
    EXPECT_EQ(std::string(image::NodeText(node->szDescription)),
              "Sunset over the bay\nsecond line");
    page_.LinkEdit()->setText(QStringLiteral("https://example.org/bay"));
    EXPECT_EQ(std::string(image::NodeText(node->szUrl)), "https://example.org/bay");
    EXPECT_TRUE(project_.IsModified());
    // Non-ASCII text is cut by characters and stays whole UTF-8.
    page_.TitleEdit()->setText(QString(101, QChar(0x00E9)));
    EXPECT_EQ(QString::fromUtf8(node->szTitle).size(), 50);  // 100 bytes hold 50 two-byte letters
}

// With two photos selected no single record is bound: the title and description are locked, while
// the link can still be typed and is copied only by one of the two Apply buttons.
TEST_F(PhotoPropertiesTest, SeveralSelectedDisableTheTextsAndTheLinkWaitsForApply) {
    editor_.SelectRows({0});
    const std::string title0(image::NodeText(project_.GetPhoto(0)->szTitle));
    editor_.SelectRows({0, 2});
    EXPECT_EQ(page_.Photo(), nullptr);
    EXPECT_FALSE(page_.TitleEdit()->isEnabled());
    EXPECT_FALSE(page_.DescriptionEdit()->isEnabled());
    EXPECT_TRUE(page_.LinkEdit()->isEnabled());
    EXPECT_EQ(page_.TitleEdit()->text().toStdString(), title0);  // the texts stay

    page_.LinkEdit()->setText(QString(300, QLatin1Char('l')));
    // Typing the link has changed none of the three records yet, the selected ones included.
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(project_.GetPhoto(i)->szUrl, "");
    QTest::mouseClick(page_.ApplySelectedButton(), Qt::LeftButton);
    // The 300 letters are cut to 255 on their way into the record. Photo 1 lies between the two
    // selected rows and must stay empty.
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(0)->szUrl)), std::string(255, 'l'));
    EXPECT_STREQ(project_.GetPhoto(1)->szUrl, "");
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(2)->szUrl)), std::string(255, 'l'));

    page_.LinkEdit()->clear();
    // Applying an empty link to all erases the links stored above, so an empty text counts as a
    // value and is not skipped.
    QTest::mouseClick(page_.ApplyAllButton(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(project_.GetPhoto(i)->szUrl, "");
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(0)->szTitle)), title0);  // never copied
}

// Removing a photo frees its record, so the page must let go of its pointer before that happens.
// Otherwise the next keystroke would write into freed memory.
TEST_F(PhotoPropertiesTest, RemovingTheBoundPhotoUnbindsThePageFirst) {
    editor_.SelectRows({1});
    ASSERT_NE(page_.Photo(), nullptr);
    editor_.RemoveSelectedPhotos();
    EXPECT_EQ(page_.Photo(), nullptr);
    // Typing afterwards writes nowhere (a freed record would be caught by the sanitizer).
    page_.LinkEdit()->setText(QStringLiteral("https://example.org/"));
    // Two photos remain, so index 1 now means the photo that was at index 2 before the removal.
    EXPECT_STREQ(project_.GetPhoto(0)->szUrl, "");
    EXPECT_STREQ(project_.GetPhoto(1)->szUrl, "");
}

TEST_F(PhotoPropertiesTest, DurationsFromTheTransitionPageReachTheSelectedPhoto) {
    editor_.SelectRows({2});
    project_.SetModified(0);
    // The arguments are the effect, the transition duration and the show duration, in that order.
    // Three different values make a swapped pair show up below.
    editor_.ApplyTransitionToSelected(12, 3, 7);
    const _PHOTO_LIST_NODE* node = project_.GetPhoto(2);
    EXPECT_EQ(node->nTransitionEffect, 12);
    EXPECT_EQ(node->nTransitionDuration, 3);
    EXPECT_EQ(node->nShowDuration, 7);
    EXPECT_TRUE(project_.IsModified());
}

}  // namespace

namespace {

TEST_F(PhotoPropertiesTest, CheckValidOpensATypedSiteAsAWebAddressOrSaysWhyNot) {
    std::vector<std::string> opened;
    // Replaces the opening of a browser with a recorder that reports success. The lambda refers to
    // a local vector while page_ belongs to the fixture and lives longer, so the check button must
    // not be used after this test body ends.
    page_.SetLinkOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    editor_.SelectRows({0});
    page_.LinkEdit()->setText(QStringLiteral("www.example.com"));
    QTest::mouseClick(page_.CheckButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://www.example.com");

    // A script scheme, an empty text and a local path: each must bring up a message and open
    // nothing.
    for (const char* typed : {"javascript:alert(1)", "", "/etc"}) {
        SCOPED_TRACE(typed);
        page_.LinkEdit()->setText(QString::fromUtf8(typed));
        QString shown;
        bool answered = false;
        // Has to be set up before the click, because a modal box keeps the click from returning
        // until someone closes it.
        AnswerNextModal(
            [&shown](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
                modal->close();
            },
            &answered);
        QTest::mouseClick(page_.CheckButton(), Qt::LeftButton);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(shown.isEmpty());
        // Still only the address from the first click, so none of the refused texts reached the
        // opener.
        EXPECT_EQ(opened.size(), 1u);
    }
}

}  // namespace
