/*
 * Checks a registry that finds windows by a string key. Registering a key again replaces its
 * window, and looking up an unknown key gives null. The typed lookup also gives null when the
 * window is not of the requested class or interface. The tests keep ownership of the windows, and
 * a destroyed window drops out of the registry, so a caller has to expect null even for a key that
 * was registered.
 */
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
    // Declared after the manager, so both windows are destroyed while the registry still exists.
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
    // Nobody tells the manager about this; it has to notice the destruction itself, or the next
    // lookup would return a dangling pointer.
    page.reset();
    EXPECT_EQ(manager.LookupWindow("CDialogThemeMusic"), nullptr);
}

TEST(UIDataManagerTest, TypedLookupChecksTheClass) {
    app::CUIDataManager manager;
    QLabel label;
    manager.RegisterWindow("CStatusLabel", &label);
    EXPECT_EQ(manager.Lookup<QLabel>("CStatusLabel"), &label);
    // A base class of the window's own class matches too.
    EXPECT_EQ(manager.Lookup<QWidget>("CStatusLabel"), &label);
    QWidget plain;
    manager.RegisterWindow("CStatusLabel", &plain);
    // The key is registered, but its window is now a plain QWidget, so the class check turns it
    // into null.
    EXPECT_EQ(manager.Lookup<QLabel>("CStatusLabel"), nullptr);
}

// A page below finds a page above by an interface of its own layer.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    virtual int Run() = 0;
};

// The interface is not a QObject, so a lookup that holds the window as a QWidget has to cross over
// to a sibling base class at run time.
class CommandPage : public QWidget, public ICommandTarget {
public:
    int Run() override { return ++runs; }
    int runs = 0;
};

TEST(UIDataManagerTest, TypedLookupFindsAnInterfaceOfTheWindow) {
    app::CUIDataManager manager;
    auto page = std::make_unique<CommandPage>();
    manager.RegisterWindow("CommandPage", page.get());
    ICommandTarget* target = manager.Lookup<ICommandTarget>("CommandPage");
    // The cast moves the pointer to the interface part of the object, whose address differs from
    // that of the QWidget part; the lookup must make the same adjustment.
    ASSERT_EQ(target, static_cast<ICommandTarget*>(page.get()));
    EXPECT_EQ(target->Run(), 1);
    EXPECT_EQ(page->runs, 1);
    // A window without the interface, and a window that is gone, give none.
    QWidget plain;
    manager.RegisterWindow("Plain", &plain);
    EXPECT_EQ(manager.Lookup<ICommandTarget>("Plain"), nullptr);
    page.reset();
    EXPECT_EQ(manager.Lookup<ICommandTarget>("CommandPage"), nullptr);
}

TEST(UIDataManagerTest, TheProcessHasOneRegistry) {
    // Comparing addresses shows that both calls return the same object and not two equal ones.
    EXPECT_EQ(&app::GetUIDataManager(), &app::GetUIDataManager());
}

}  // namespace
