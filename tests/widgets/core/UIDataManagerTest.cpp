#include "widgets/core/UIDataManager.h"

#include <QLabel>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(UIDataManagerTest, UnknownKeyIsNullAndChangesNothing) {
    app::CUIDataManager manager;
    QWidget page;
    manager.RegisterWindow("CPanelWorkspace", &page);
    EXPECT_EQ(manager.LookupWindow("CDlgEditor"), nullptr);
    EXPECT_EQ(manager.LookupWindow("CPanelWorkspace"), &page);
}

TEST(UIDataManagerTest, SecondRegistrationReplacesTheFirst) {
    app::CUIDataManager manager;
    QWidget first, second;
    manager.RegisterWindow("CDlgPublish", &first);
    manager.RegisterWindow("CDlgPublish", &second);
    EXPECT_EQ(manager.LookupWindow("CDlgPublish"), &second);
    // Registering the same window again changes nothing.
    manager.RegisterWindow("CDlgPublish", &second);
    EXPECT_EQ(manager.LookupWindow("CDlgPublish"), &second);
}

TEST(UIDataManagerTest, KeysDifferingInCaseAreDifferentKeys) {
    app::CUIDataManager manager;
    QWidget bar, list;
    manager.RegisterWindow("ExplorerBar", &bar);
    manager.RegisterWindow("explorerbar", &list);
    EXPECT_EQ(manager.LookupWindow("ExplorerBar"), &bar);
    EXPECT_EQ(manager.LookupWindow("explorerbar"), &list);
    EXPECT_EQ(manager.LookupWindow("CExplorerBar"), nullptr);
}

TEST(UIDataManagerTest, ADestroyedWindowIsNeverReturned) {
    app::CUIDataManager manager;
    auto page = std::make_unique<QWidget>();
    manager.RegisterWindow("CDialogThemeMusic", page.get());
    ASSERT_EQ(manager.LookupWindow("CDialogThemeMusic"), page.get());
    page.reset();
    EXPECT_EQ(manager.LookupWindow("CDialogThemeMusic"), nullptr);
}

TEST(UIDataManagerTest, TypedLookupChecksTheClass) {
    app::CUIDataManager manager;
    QLabel label;
    manager.RegisterWindow("CStatusLabel", &label);
    EXPECT_EQ(manager.Lookup<QLabel>("CStatusLabel"), &label);
    EXPECT_EQ(manager.Lookup<QWidget>("CStatusLabel"), &label);
    QWidget plain;
    manager.RegisterWindow("CStatusLabel", &plain);
    EXPECT_EQ(manager.Lookup<QLabel>("CStatusLabel"), nullptr);
}

TEST(UIDataManagerTest, TheProcessHasOneRegistry) {
    EXPECT_EQ(&app::GetUIDataManager(), &app::GetUIDataManager());
}

}  // namespace
