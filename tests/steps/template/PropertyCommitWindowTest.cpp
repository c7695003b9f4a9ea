// Every kind of in-place editor of the template property editor keeps what was typed in it:
// when the focus leaves it for another control of the window, and when the editor is told to
// end the active edit (as Save, Exit, Publish and step changes do). Typing itself follows the
// item's style bit 2.
#include "../../support/PropertyGridTyping.h"
#include "../../support/TemplateItemLookup.h"
#include "TemplateStepFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace steps;

namespace {

// One property of the gallery's first template per editor kind, what is typed into it, what
// the grid shows afterwards and the item's value as text.
struct Case {
    const char* kind;
    const char* property;
    const char* typed;
    const char* shown;
    const char* value;
};

const Case kCases[] = {
    {"colour", "Title colour", "00ff8040", "00ff8040", "0x00ff8040"},
    {"background", "Background", "8040ff", "8040ff", "8040ff"},
    {"file", "Logo", "other.jpg", "other.jpg", "other.jpg"},
    {"folder", "Footer", "/srv/show/footer", "/srv/show/footer", "/srv/show/footer"},
    {"plain text", "Tagline", "Harbour Lights", "Harbour Lights", "Harbour Lights"},
    {"number", "Show time", "9", "9", "9"},
};

class PropertyCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Manager().LoadTemplateClasses());
        ASSERT_TRUE(env.Manager().LoadCurrentTemplate());
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        editor = new CThemeTemplateManagerUIWnd(&env.Manager(), &env.Project(), host.get());
        outside = new QLineEdit(host.get());
        outside->setAccessibleName("Elsewhere");
        row->addWidget(editor, 1);
        row->addWidget(outside);
        host->resize(900, 700);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    CThemeTemplateItem* Item(const char* name) const {
        return testsupport::FindLeafByDisplayName(env.Manager().GetRoot(), name);
    }

    // The grid that shows the item, and the item's value cell on it.
    CThemeTemplatePropWnd* GridOf(const CThemeTemplateItem* item, QModelIndex* cell) const {
        return testsupport::GridShowing(editor, item, cell);
    }

    QString Shown(const CThemeTemplateItem* item) const {
        QModelIndex cell;
        return GridOf(item, &cell) ? cell.data().toString() : QString();
    }

    // Opens the property's editor with F2 on its tab and types `text` over its value, without
    // confirming it; returns the line edit typed into.
    QLineEdit* OpenAndType(const CThemeTemplateItem* item, const QString& text) {
        QLineEdit* line = testsupport::OpenLineEditor(editor, item);
        if (!line) return nullptr;
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        return line;
    }

    bool AnyEditorOpen() const {
        for (int g = 0; g < editor->GridCount(); ++g) {
            if (editor->Grid(g)->OpenEditor()) return true;
        }
        return false;
    }

    // Types into every case's property, ends the edit with `end`, and checks the value kept.
    void TypeAndEndEach(const std::function<void()>& end) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.kind);
            CThemeTemplateItem* item = Item(c.property);
            ASSERT_NE(item, nullptr) << c.property;
            env.Project().SetModified(0);
            QLineEdit* line = OpenAndType(item, c.typed);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->text(), c.typed);
            end();
            ASSERT_TRUE(tplfix::WaitUntil([&] { return !AnyEditorOpen(); }));
            EXPECT_EQ(Shown(item), c.shown);
            EXPECT_EQ(item->GetValueText(), c.value);
            EXPECT_TRUE(env.Project().IsModified());
        }
    }

    tplfix::TemplateStepEnv env;
    std::unique_ptr<QWidget> host;
    CThemeTemplateManagerUIWnd* editor = nullptr;
    QLineEdit* outside = nullptr;
};

}  // namespace

TEST_F(PropertyCommitTest, EveryEditorKeepsItsTextWhenTheFocusLeavesIt) {
    TypeAndEndEach([&] {
        // A click on another control of the window, as a user moves on.
        QTest::mouseClick(outside, Qt::LeftButton);
        EXPECT_TRUE(outside->hasFocus());
    });
}

TEST_F(PropertyCommitTest, EveryEditorKeepsItsTextWhenTheActiveEditIsEnded) {
    TypeAndEndEach([&] { editor->EndActiveEdit(); });
}

TEST_F(PropertyCommitTest, FocusMovingInsideAnEditorKeepsItOpen) {
    CThemeTemplateItem* colour = Item("Title colour");
    ASSERT_NE(colour, nullptr);
    const QString before = Shown(colour);
    ASSERT_NE(before, "0000ff00");
    QLineEdit* line = OpenAndType(colour, "0000ff00");
    ASSERT_NE(line, nullptr);
    // Tab reaches the editor's own button: the edit goes on.
    QTest::keyClick(line, Qt::Key_Tab);
    QWidget* open = line->parentWidget();
    ASSERT_TRUE(open->findChild<QToolButton*>()->hasFocus());
    QModelIndex cell;
    ASSERT_NE(GridOf(colour, &cell), nullptr);
    EXPECT_NE(GridOf(colour, &cell)->OpenEditor(), nullptr);
    EXPECT_EQ(Shown(colour), before);
    // Leaving it from there ends it with the typed text.
    QTest::mouseClick(outside, Qt::LeftButton);
    ASSERT_TRUE(tplfix::WaitUntil([&] { return !AnyEditorOpen(); }));
    EXPECT_EQ(Shown(colour), "0000ff00");
}

TEST_F(PropertyCommitTest, TypingFollowsStyleBitTwo) {
    for (const std::uint32_t style : {3u, 7u}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.kind) + " style " + std::to_string(style));
            CThemeTemplateItem* item = Item(c.property);
            ASSERT_NE(item, nullptr);
            item->item_style = style;
        }
        editor->RebuildGrids();
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.kind) + " style " + std::to_string(style));
            CThemeTemplateItem* item = Item(c.property);
            const QString before = Shown(item);
            ASSERT_NE(before, c.shown);
            QLineEdit* line = OpenAndType(item, c.typed);
            ASSERT_NE(line, nullptr);
            const bool typing = style == 7;
            EXPECT_EQ(line->isReadOnly(), !typing);
            // The buttons that choose a value stay usable either way.
            for (QToolButton* b : line->parentWidget()->findChildren<QToolButton*>()) {
                EXPECT_TRUE(b->isEnabled());
            }
            editor->EndActiveEdit();
            ASSERT_TRUE(tplfix::WaitUntil([&] { return !AnyEditorOpen(); }));
            EXPECT_EQ(Shown(item), typing ? QString(c.shown) : before);
        }
    }
}
