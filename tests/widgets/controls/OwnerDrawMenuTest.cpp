/*
 * Appends items to the menu and checks the record kept in Items beside each QAction. AppendItem
 * splits the text at a tab, gives only the label to the action and stores both parts in the
 * record, while its flags set the action's state. Triggering an action comes back as the command
 * signal with the item's id.
 */
#include "widgets/controls/OwnerDrawMenu.h"

#include <gtest/gtest.h>

namespace {

using app::COwnerDrawMenu;

TEST(OwnerDrawMenuTest, TabSplitsLabelFromKeptAcceleratorText) {
    COwnerDrawMenu menu;
    QAction* action = menu.AppendItem(COwnerDrawMenu::MF_STRING, 60000,
                                      QStringLiteral("[01] Fade\tCtrl+F"), {}, 99);
    ASSERT_EQ(menu.Items().size(), 1u);
    const auto& item = *menu.Items()[0];
    EXPECT_EQ(action->text(), QStringLiteral("[01] Fade"));
    EXPECT_EQ(item.szLabel, QStringLiteral("[01] Fade"));
    ASSERT_TRUE(item.pszAccel.has_value());
    EXPECT_EQ(*item.pszAccel, QStringLiteral("Ctrl+F"));
    EXPECT_EQ(item.nValue, 99);

    menu.AppendItem(COwnerDrawMenu::MF_STRING, 60001, QStringLiteral("Plain"));
    // Without a tab there is no accelerator at all, which is not the same as an empty one.
    EXPECT_FALSE(menu.Items()[1]->pszAccel.has_value());
}

TEST(OwnerDrawMenuTest, LongLabelIsCutTo127Characters) {
    COwnerDrawMenu menu;
    const QString text(200, QLatin1Char('x'));
    QAction* action = menu.AppendItem(COwnerDrawMenu::MF_STRING, 1, text);
    // The other 73 characters are dropped from the action and the record alike, with no dots
    // added.
    EXPECT_EQ(action->text().size(), 127);
    EXPECT_EQ(menu.Items()[0]->szLabel, text.left(127));
}

TEST(OwnerDrawMenuTest, ChoosingAnItemGivesItsCommandAndFlagsAreHonoured) {
    COwnerDrawMenu menu;
    menu.AppendItem(COwnerDrawMenu::MF_STRING, 60000, QStringLiteral("[01] One"));
    // The separator takes a place of its own in actions(), so the items after it start at position
    // 2.
    menu.AppendItem(COwnerDrawMenu::MF_SEPARATOR, 0, {});
    QAction* grey = menu.AppendItem(COwnerDrawMenu::MF_GRAYED, 60002, QStringLiteral("[03] Three"));
    QAction* checked =
        menu.AppendItem(COwnerDrawMenu::MF_CHECKED, 60003, QStringLiteral("[04] Four"));
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_FALSE(grey->isEnabled());
    EXPECT_TRUE(checked->isChecked());
    int chosen = -1;
    QObject::connect(&menu, &COwnerDrawMenu::command, [&chosen](int id) { chosen = id; });
    menu.actions()[0]->trigger();
    EXPECT_EQ(chosen, 60000);
    // Triggering also toggles a checkable action; the command must arrive whichever way it flips.
    checked->trigger();
    EXPECT_EQ(chosen, 60003);
}

}  // namespace
