// The shared controls as a screen reader sees them: roles, names from the controls' own
// texts, actions that do what a click does, and the keyboard on the button strip.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

#include "widgets/controls/ColorPickerButton.h"
#include "widgets/controls/HyperlinkCtrl.h"
#include "widgets/controls/IconButton.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/controls/StatusLabel.h"
#include "widgets/core/Skin.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/WindowMessage.h"

namespace {

// The message number handed to SetNotify(). Receiver does not compare it, so it records the ids of
// all window messages it gets.
constexpr std::uint32_t kMsg = 2036;

// Stands in for the window that owns the strip and collects the button ids from the messages
// posted to it.
class Receiver : public QObject {
public:
    std::vector<std::uintptr_t> ids;
    bool event(QEvent* e) override {
        // The type is compared before the static_cast, which is valid only for this event class.
        // Other events go on to QObject.
        if (e->type() == app::WindowMessageEvent::EventType()) {
            ids.push_back(static_cast<app::WindowMessageEvent*>(e)->WParam());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::uintptr_t> Take() {
        // Posted messages would otherwise wait for the event loop; this delivers those for this
        // receiver now. The list is then emptied, so each call returns only what arrived since the
        // one before.
        QCoreApplication::sendPostedEvents(this);
        auto out = ids;
        ids.clear();
        return out;
    }
};

// A strip like the timeline editor's: three buttons, the middle one disabled.
const app::_STRIP_BUTTON_INFO kButtons[] = {
    {1, 0, 11, 0, 85, 31, 120}, {0, 1, 100, 0, 114, 31, 57491}, {1, 2, 218, 0, 83, 31, 121}};
const app::_STRIP_BITMAP_IDS kBitmaps = {147, 149, 150, 151};

struct StripAccess : ::testing::Test {
    QWidget window;
    // Owned by the window as its child. A test may delete it earlier, since a destroyed child
    // removes itself from its parent.
    app::CImageButtonStrip* strip = new app::CImageButtonStrip(&window);
    Receiver receiver;
    void SetUp() override {
        // The keys are the last numbers of the kButtons entries, which is how each button is
        // matched with its tooltip text.
        app::AddResStrings({{120, "Add photo(s) to current project"},
                            {57491, "Add all photos in selected folder"},
                            {121, "Delete selected photo(s) from current project"}});
        strip->SetButtons(3, kButtons, kBitmaps);
        strip->SetNotify(&receiver, kMsg);
        strip->CreateToolTips();
        // Placed away from the window's corner, so a rectangle worked out from the window instead
        // of the strip would be 5 and 7 pixels off.
        strip->setGeometry(5, 7, 602, 31);
        window.resize(640, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QAccessibleInterface* Strip() { return QAccessible::queryAccessibleInterface(strip); }
};

TEST_F(StripAccess, EachButtonIsAPushButtonNamedByItsCaptionAndDescribedByItsTooltip) {
    // The regression: the buttons were named by their tooltips, so "Add Folder", which the
    // eye reads on the button, matched nothing a voice-control user could say.
    QAccessibleInterface* iface = Strip();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ToolBar);
    ASSERT_EQ(iface->childCount(), 3);
    const char* names[] = {"Add", "Add Folder", "Remove"};
    const char* tooltips[] = {"Add photo(s) to current project",
                              "Add all photos in selected folder",
                              "Delete selected photo(s) from current project"};
    // Captions and tooltips differ for all three buttons, so swapping name and description cannot
    // pass.
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* button = iface->child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromLatin1(names[i]));
        EXPECT_EQ(button->text(QAccessible::Description), QString::fromLatin1(tooltips[i]));
        EXPECT_EQ(button->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(button), i);
        EXPECT_EQ(iface->child(i), button) << "the same interface every time";
        const QRect local(kButtons[i].x, kButtons[i].y, kButtons[i].cx, kButtons[i].cy);
        // The expected rectangle is in screen coordinates: for the first button the strip's screen
        // origin moved by (11, 0), with size 85 by 31.
        EXPECT_EQ(button->rect(), QRect(strip->mapToGlobal(local.topLeft()), local.size()));
        // The way back: the centre of the reported rectangle must hit the same button.
        EXPECT_EQ(iface->childAt(button->rect().center().x(), button->rect().center().y()), button);
    }
    EXPECT_FALSE(iface->child(0)->state().disabled);
    EXPECT_TRUE(iface->child(1)->state().disabled);
    // Enabling the button must show in its accessible state at once, without building the strip
    // again.
    strip->EnableButton(1, true);
    EXPECT_FALSE(iface->child(1)->state().disabled);
}

TEST_F(StripAccess, PressActionPostsTheButtonIdOnlyWhenEnabled) {
    QAccessibleInterface* iface = Strip();
    // The disabled middle button is pressed as well. It still offers the action, but its id 1 must
    // be absent from the result.
    for (int i : {0, 1, 2}) {
        QAccessibleActionInterface* actions = iface->child(i)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(receiver.Take(), (std::vector<std::uintptr_t>{0, 2}));
}

TEST_F(StripAccess, TabReachesTheStripArrowsMoveSpaceAndEnterPress) {
    struct Case {
        std::vector<Qt::Key> keys;
        int focus;
        std::vector<std::uintptr_t> posted;
    };
    // The disabled middle button is skipped; Home and End go to the ends.
    const Case cases[] = {
        {{Qt::Key_Space}, 0, {0}},
        {{Qt::Key_Right, Qt::Key_Return}, 2, {2}},
        {{Qt::Key_Right, Qt::Key_Left, Qt::Key_Enter}, 0, {0}},
        {{Qt::Key_End, Qt::Key_Right, Qt::Key_Space}, 2, {2}},
        {{Qt::Key_End, Qt::Key_Home}, 0, {}},
    };
    for (const Case& c : cases) {
        strip->clearFocus();
        // Forgets the button reached in the previous row, so that tabbing in starts afresh at the
        // first enabled button. The first row relies on this: Space alone posts 0.
        strip->SetFocusIndex(-1);
        strip->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return strip->hasFocus(); }));
        // For example, Right goes from 0 past the disabled 1 to 2, and Return posts 2. After End a
        // further Right stays at 2, so the focus does not wrap round.
        for (Qt::Key k : c.keys) QTest::keyClick(strip, k);
        EXPECT_EQ(strip->FocusIndex(), c.focus);
        // Also empties the receiver for the next row. In the last row keys that only move must
        // post nothing.
        EXPECT_EQ(receiver.Take(), c.posted);
        QAccessibleInterface* focused = Strip()->focusChild();
        ASSERT_NE(focused, nullptr);
        // The screen reader has to be told of the same button that the strip itself considers
        // focused.
        EXPECT_EQ(Strip()->indexOfChild(focused), c.focus);
        EXPECT_TRUE(focused->state().focused);
    }
    EXPECT_EQ(strip->focusPolicy(), Qt::TabFocus) << "a click leaves the focus where it was";
}

TEST_F(StripAccess, ButtonOfADestroyedStripAnswersAsInvalid) {
    QAccessibleInterface* button = Strip()->child(2);
    // The id is taken while the interface is alive. After the delete the pointer dangles, so only
    // the id may be used to ask whether the interface still exists.
    const QAccessible::Id id = QAccessible::uniqueId(button);
    delete strip;
    strip = nullptr;
    // The strip's interface went with it and took its buttons along.
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST(ControlAccess, LinksButtonsAndLabelsHaveRolesNamesAndActions) {
    QWidget window;
    auto* link = new app::CHyperlinkCtrl(QStringLiteral("Visit the site"), &window);
    link->SetURL(QStringLiteral("https://example.org/"));
    int opened = 0;
    // Replaces the opening of the address with a counter, so no browser starts.
    link->SetOpener([&](const std::string&) {
        ++opened;
        return app::CHyperlinkCtrl::OpenResult{33, {}};
    });
    auto* iconOnly = new app::CIconButton(QString(), &window);
    iconOnly->setToolTip(QStringLiteral("Play music"));
    auto* texted = new app::CIconButton(QStringLiteral("&Browse..."), &window);
    auto* picker = new app::CColorPickerButton(&window, 1000);
    // A colour button has no text of its own here, so its name is given explicitly and its value
    // carries the colour.
    picker->setAccessibleName(QStringLiteral("Background color"));
    picker->crColor = 0x0000FF;  // red in COLORREF order
    auto* status = new app::CStatusLabel(&window);
    status->SetText(QStringLiteral("Total Images : 3"));

    QAccessibleInterface* l = QAccessible::queryAccessibleInterface(link);
    EXPECT_EQ(l->role(), QAccessible::Link);
    EXPECT_EQ(l->text(QAccessible::Name), QStringLiteral("Visit the site"));
    EXPECT_EQ(l->text(QAccessible::Value), QStringLiteral("https://example.org/"));
    l->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus);
    // The key must lead to the same opener as the press action, taking the count from 1 to 2.
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(opened, 2);

    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(iconOnly);
    EXPECT_EQ(b->role(), QAccessible::Button);
    // A button without text falls back on its tooltip for a name.
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("Play music"));
    int clicks = 0;
    QObject::connect(iconOnly, &QPushButton::clicked, [&] { ++clicks; });
    b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    // The ampersand only marks the shortcut letter and must not be read out: "&Browse..." becomes
    // "Browse...".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(texted)->text(QAccessible::Name),
              QStringLiteral("Browse..."));

    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(picker);
    EXPECT_EQ(p->text(QAccessible::Name), QStringLiteral("Background color"));
    // COLORREF keeps red in the lowest byte, so 0x0000FF has to come out as #ff0000; without
    // swapping the bytes it would be blue.
    EXPECT_EQ(p->text(QAccessible::Value), QStringLiteral("#ff0000"));

    QAccessibleInterface* s = QAccessible::queryAccessibleInterface(status);
    EXPECT_EQ(s->role(), QAccessible::StatusBar);
    EXPECT_EQ(s->text(QAccessible::Name), QStringLiteral("Total Images : 3"));
}

}  // namespace
