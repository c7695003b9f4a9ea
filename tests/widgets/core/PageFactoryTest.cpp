/*
 * Checks a table that maps class names to functions creating pages under a given parent. The table
 * is shared by the whole process, so each test clears it before use, and the tests that register
 * something clear it again at the end.
 */
#include "widgets/core/PageFactory.h"

#include <QLabel>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(PageFactoryTest, UnregisteredNameMakesNoPage) {
    app::ClearPageFactories();
    QWidget parent;
    EXPECT_EQ(app::CreateRegisteredPage("CDialogThemeMusic", &parent), nullptr);
}

TEST(PageFactoryTest, RegisteredFactoryMakesAChildOfTheGivenParent) {
    app::ClearPageFactories();
    app::RegisterPageFactory("CDialogThemeMusic",
                             [](QWidget* parent) { return new QLabel("music", parent); });
    QWidget parent;
    // The parent owns the pages made here and deletes them when it goes out of scope. The cast
    // gives null both when no page was made and when it has another class.
    auto* page = qobject_cast<QLabel*>(app::CreateRegisteredPage("CDialogThemeMusic", &parent));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), &parent);
    EXPECT_EQ(page->text(), "music");
    // Each call makes a new page.
    EXPECT_NE(app::CreateRegisteredPage("CDialogThemeMusic", &parent), page);
    app::ClearPageFactories();
}

TEST(PageFactoryTest, SecondRegistrationReplacesTheFirst) {
    app::ClearPageFactories();
    app::RegisterPageFactory("CDlgPublish",
                             [](QWidget* parent) { return new QLabel("a", parent); });
    app::RegisterPageFactory("CDlgPublish",
                             [](QWidget* parent) { return new QLabel("b", parent); });
    QWidget parent;
    auto* page = qobject_cast<QLabel*>(app::CreateRegisteredPage("CDlgPublish", &parent));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), "b");
    app::ClearPageFactories();
}

}  // namespace
