// The property grid driven as a user would: select a value, F2, type, Enter; the colour
// button's "Transparent..." entry; the slider; file values typed inside and outside the
// program folder.
#include "TemplateStepFixtures.h"

#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateRoot.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using steps::CThemeTemplatePropModel;
using steps::CThemeTemplatePropWnd;

namespace {

// Builds an item through CreateTemplateItem, fills it and moves it into the category, which owns
// it from then on. The raw pointer is taken before the move, since the unique_ptr is empty
// afterwards, and it stays usable as long as the category keeps the item. The value must hold the
// exact alternative that the tests later read with std::get, hence literals such as
// std::int32_t{10}. Style 7 sets bits 0, 1 and 2: row shown, editable, free typing.
CThemeTemplateItem* AddItem(CThemeTemplateItem& category, std::uint32_t code, TemplateValue value,
                            const std::string& name, std::uint32_t style = 7) {
    auto item = CreateTemplateItem(code);
    item->item_category = code;
    item->item_style = style;
    item->display_name = name;
    item->desc = name + " description";
    item->value = std::move(value);
    CThemeTemplateItem* raw = item.get();
    category.AddSubItem(std::move(item));
    return raw;
}

// A grid over one category, driven by key presses and clicks. A test first adds its items with
// AddItem, then calls Show, which hands the category to the model, and then works through
// OpenEditor or Type. Results are read twice: as the cell's text and as the item's stored value.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        category.display_name = "Things";
        grid = std::make_unique<CThemeTemplatePropWnd>(app + "/");
        grid->resize(420, 520);
    }

    // Call it after the items are added and set up, because this is where the model receives the
    // category. The ASSERT returns from this helper alone; the calling test carries on after a
    // failure.
    void Show() {
        grid->Model()->AddCategory(&category);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    // The index is that of the value cell; the name sits in column 0 of the same row. An item
    // without a row gives an invalid index, which the style test relies on.
    QModelIndex Cell(const CThemeTemplateItem* item) const {
        return grid->Model()->IndexOfItem(item);
    }
    QString Shown(const CThemeTemplateItem* item) const {
        return Cell(item).data(Qt::DisplayRole).toString();
    }

    // Opens the value's editor with F2 and returns it.
    QWidget* OpenEditor(const CThemeTemplateItem* item) {
        // F2 acts on the view's current cell, so focus and current index have to be set before the
        // key is sent. The result is null when no editor opened, so callers check it before use.
        QTreeView* view = grid->View();
        view->setFocus();
        view->setCurrentIndex(Cell(item));
        QTest::keyClick(view, Qt::Key_F2);
        return view->indexWidget(Cell(item));
    }

    // Replaces the whole value and confirms it with Return, then waits for the editor to close. It
    // expects the closing even when the grid refuses the value, as with the out-of-range number.
    void Type(const CThemeTemplateItem* item, const QString& text) {
        QWidget* editor = OpenEditor(item);
        ASSERT_NE(editor, nullptr) << item->display_name;
        // Some editors are a line edit themselves, others wrap one next to a button, so both
        // shapes are tried.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // Selecting all first lets a single Backspace empty the field; otherwise the typed keys
        // would be mixed with the old text.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        // The grid takes the text over once the key has been handled.
        EXPECT_TRUE(tplfix::WaitUntil([&] { return !grid->View()->indexWidget(Cell(item)); }));
    }

    testsupport::ScopedTempFolder temp{"tplgrid"};
    std::string app = temp / "app";
    // Declared before the grid so that it is destroyed after it: the grid's model was given this
    // object's address. In the same way temp comes before app, whose initialiser uses it.
    CThemeTemplateItem_Category category;
    std::unique_ptr<CThemeTemplatePropWnd> grid;
};

}  // namespace

TEST_F(GridTest, EachKindsTypedEditCycle) {
    struct Case {
        std::uint32_t code;
        TemplateValue value;
        QString before;
        QString typed;
        QString after;
        // Whether the edit emits propertyChanged exactly once; false expects no signal.
        bool reported;
    };
    // Expected texts follow each kind's format. Code 13 shows two decimals, so 3.456 becomes 3.46,
    // while 2.499 rounds to the 2.50 already shown. Code 60 shows one star per character, so
    // "secret" gives six. Code 40 shows eight hex digits, so 0xFF reads 000000ff.
    const Case cases[] = {
        {13, 2.5, "2.50", "3.456", "3.46", true},
        {13, 2.5, "2.50", "2.499", "2.50", false},  // same text: no change reported
        {12, std::int32_t{10}, "10", "42", "42", true},
        {60, std::string("abc"), "***", "secret", "******", true},
        {40, std::int32_t{0xFF}, "000000ff", "00ff8040", "00ff8040", true},
        {70, std::string("ffffff"), "ffffff", "8040ff", "8040ff", true},
        {5000, std::string("Hello"), "Hello", "Good bye", "Good bye", true},
        {10, std::string("a"), "a", "b", "b", true},
    };
    // Filled in the order of the cases, so the same index finds an item and its expectations.
    std::vector<CThemeTemplateItem*> items;
    for (const Case& c : cases) {
        items.push_back(AddItem(category, c.code, c.value, "Item " + std::to_string(items.size())));
    }
    Show();
    QSignalSpy changed(grid->Model(), &CThemeTemplatePropModel::propertyChanged);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Shown(items[i]), c.before) << i;
        // The spy keeps counting over all rows, so each row is judged by the difference from this
        // count.
        const int before = changed.count();
        Type(items[i], c.typed);
        EXPECT_EQ(Shown(items[i]), c.after) << i;
        EXPECT_EQ(changed.count() - before, c.reported ? 1 : 0) << i;
        EXPECT_TRUE(grid->ErrorLine()->isHidden()) << i;
    }
    // The fixed indexes 3, 4 and 6 point at rows of the table above; inserting a row before them
    // shifts these checks. The password is compared in plain form because the cell shows just
    // stars.
    EXPECT_EQ(std::get<std::string>(items[3]->value), "secret");
    EXPECT_EQ(std::get<std::int32_t>(items[4]->value), 0x00ff8040);
    EXPECT_EQ(std::get<std::string>(items[6]->value), "Good bye");
}

TEST_F(GridTest, PasswordLeftUnchangedKeepsItsValue) {
    CThemeTemplateItem* pw = AddItem(category, 60, std::string("abc"), "Password");
    Show();
    QSignalSpy changed(grid->Model(), &CThemeTemplatePropModel::propertyChanged);
    QWidget* editor = OpenEditor(pw);
    ASSERT_NE(editor, nullptr);
    // Return without typing must not write the displayed mask back, which would turn "abc" into
    // "***".
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(tplfix::WaitUntil([&] { return !grid->View()->indexWidget(Cell(pw)); }));
    EXPECT_EQ(std::get<std::string>(pw->value), "abc");
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GridTest, OutOfRangeValueIsRefusedWithTheRangeNamed) {
    CThemeTemplateItem* spin = AddItem(category, 12, std::int32_t{10}, "Size");
    // The cast relies on code 12 creating a CThemeTemplateItemLong.
    auto* ranged = static_cast<CThemeTemplateItemLong*>(spin);
    ranged->min_value = 1;
    ranged->max_value = 50;
    // The limits are set together with this flag, before the grid is shown.
    ranged->has_range = true;
    Show();
    QSignalSpy changed(grid->Model(), &CThemeTemplatePropModel::propertyChanged);
    Type(spin, "500");
    EXPECT_EQ(std::get<std::int32_t>(spin->value), 10);
    EXPECT_EQ(Shown(spin), "10");
    EXPECT_EQ(changed.count(), 0);
    ASSERT_FALSE(grid->ErrorLine()->isHidden());
    EXPECT_TRUE(grid->ErrorLine()->text().contains("from 1 to 50"))
        << grid->ErrorLine()->text().toStdString();
    // The upper limit itself is accepted, and a good entry hides the message left by the refused
    // 500.
    Type(spin, "50");
    EXPECT_EQ(std::get<std::int32_t>(spin->value), 50);
    EXPECT_TRUE(grid->ErrorLine()->isHidden());
}

TEST_F(GridTest, ColourSetToTransparentFromItsButton) {
    CThemeTemplateItem* colour = AddItem(category, 40, std::int32_t{0x00FF00}, "Title colour");
    Show();
    QSignalSpy changed(grid->Model(), &CThemeTemplatePropModel::propertyChanged);
    QWidget* editor = OpenEditor(colour);
    ASSERT_NE(editor, nullptr);
    auto* button = editor->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->accessibleName().isEmpty());
    QAction* transparent = nullptr;
    for (QAction* a : button->menu()->actions()) {
        if (a->text() == "Transparent...") transparent = a;
    }
    ASSERT_NE(transparent, nullptr);
    // Triggering the action stores the value at once, with no Return needed. All 32 bits are set,
    // which shows as ffffffff and reads as -1 in a signed 32-bit integer.
    transparent->trigger();
    EXPECT_EQ(Shown(colour), "ffffffff");
    EXPECT_EQ(std::get<std::int32_t>(colour->value), -1);
    EXPECT_EQ(changed.count(), 1);
    // The swatch shows the checkerboard: light and dark cells.
    const QImage swatch = Cell(colour).data(Qt::DecorationRole).value<QPixmap>().toImage();
    ASSERT_FALSE(swatch.isNull());
    EXPECT_EQ(QColor(swatch.pixel(2, 2)), QColor(0xB0, 0xB0, 0xB0));
    EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, 2)), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(GridTest, SliderWritesTheItemAtEveryStep) {
    CThemeTemplateItem* slider = AddItem(category, 20, std::int32_t{5}, "Opacity");
    Show();
    QSignalSpy changed(grid->Model(), &CThemeTemplatePropModel::propertyChanged);
    auto* editor = qobject_cast<QSlider*>(OpenEditor(slider));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->value(), 5);
    // Each key press moves the slider by one and writes the item while the editor is still open:
    // 5, 6, 7, with one signal per step.
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(std::get<std::int32_t>(slider->value), 6);
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(std::get<std::int32_t>(slider->value), 7);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GridTest, FileInsideTheProgramFolderStaysRelativeOutsideAbsolute) {
    auto* file = static_cast<CThemeTemplateItemFileSelector*>(
        AddItem(category, 52, std::string("images\\a.png"), "Logo"));
    // Typed paths below this folder of the program folder are stored relative to it: app/res/b.png
    // becomes b.png.
    file->path_base = "res";
    // The folders must exist first, as std::ofstream creates files but no directories.
    std::filesystem::create_directories(app + "/res");
    std::filesystem::create_directories(temp / "elsewhere");
    std::ofstream(app + "/res/b.png") << "x";
    std::ofstream(temp / "elsewhere/c.png") << "x";
    Show();
    EXPECT_EQ(Shown(file), "images\\a.png");
    Type(file, QString::fromStdString(app + "/res/b.png"));
    EXPECT_EQ(file->GetValueText(), "b.png");
    Type(file, QString::fromStdString(temp / "elsewhere/c.png"));
    EXPECT_EQ(file->GetValueText(), temp / "elsewhere/c.png");
    // The browse button is there for the dialog, with a name.
    QWidget* editor = OpenEditor(file);
    ASSERT_NE(editor, nullptr);
    auto* browse = editor->findChild<QToolButton*>();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->accessibleName(), "Choose a file");
}

TEST_F(GridTest, StyleDecidesRowsAndChoices) {
    // Styles 0 and 6 both lack bit 0, so neither item gets a row, although 6 has the other two
    // bits set.
    CThemeTemplateItem* hidden = AddItem(category, 10, std::string("x"), "Hidden", 0);
    CThemeTemplateItem* hidden6 = AddItem(category, 10, std::string("x"), "Hidden6", 6);
    // Style 3 lacks bit 2: the value can be picked from the list but not typed.
    CThemeTemplateItem* listOnly = AddItem(category, 10, std::string("b"), "Pick", 3);
    listOnly->value_list = {"a", "b", "c"};
    CThemeTemplateItem* typed = AddItem(category, 10, std::string("b"), "Type", 7);
    typed->value_list = {"a", "b"};
    CThemeTemplateItem* flag = AddItem(category, 1, true, "Flag", 7);
    // Style 5 has bit 0 but lacks bit 1, so the row is there and its cell is not editable.
    CThemeTemplateItem* off = AddItem(category, 10, std::string("z"), "Off", 5);
    Show();
    EXPECT_FALSE(Cell(hidden).isValid());
    EXPECT_FALSE(Cell(hidden6).isValid());
    auto* pick = qobject_cast<QComboBox*>(OpenEditor(listOnly));
    ASSERT_NE(pick, nullptr);
    EXPECT_FALSE(pick->isEditable());
    EXPECT_EQ(pick->count(), 3);
    EXPECT_EQ(pick->accessibleName(), "Pick");
    // The list opens on the current value "b", so one step down reaches "c".
    QTest::keyClick(pick, Qt::Key_Down);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_TRUE(tplfix::WaitUntil([&] { return !grid->View()->indexWidget(Cell(listOnly)); }));
    EXPECT_EQ(listOnly->GetValueText(), "c");
    auto* type = qobject_cast<QComboBox*>(OpenEditor(typed));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isEditable());
    QTest::keyClick(type, Qt::Key_Escape);
    auto* truth = qobject_cast<QComboBox*>(OpenEditor(flag));
    ASSERT_NE(truth, nullptr);
    // A true/false item offers its two fixed entries without free typing, even with style 7.
    EXPECT_FALSE(truth->isEditable());
    EXPECT_EQ(truth->itemText(0), "True");
    EXPECT_EQ(truth->itemText(1), "False");
    QTest::keyClick(truth, Qt::Key_Escape);
    EXPECT_FALSE(grid->Model()->flags(Cell(off)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, RowsCarryTheirNamesForAssistiveTechnology) {
    CThemeTemplateItem* a = AddItem(category, 10, std::string("x"), "Album title");
    Show();
    // The value cell's accessible text joins name and value, so it makes sense when read without
    // the name cell beside it.
    EXPECT_EQ(Cell(a).data(Qt::AccessibleTextRole).toString(), "Album title: x");
    EXPECT_EQ(Cell(a).siblingAtColumn(0).data(Qt::AccessibleTextRole).toString(), "Album title");
    EXPECT_EQ(Cell(a).data(Qt::AccessibleDescriptionRole).toString(), "Album title description");
    EXPECT_EQ(grid->Description()->accessibleName(), "Description");
}

TEST_F(GridTest, SelectingAPropertyShowsItsNameAndDescription) {
    CThemeTemplateItem* a = AddItem(category, 10, std::string("x"), "Album title");
    CThemeTemplateItem* b = AddItem(category, 40, std::int32_t{0xFF}, "Title colour");
    Show();
    // Makes sure the name is not shown beforehand; otherwise the check after the selection would
    // prove nothing.
    ASSERT_NE(grid->Description()->ShownName(), "Album title");
    grid->View()->setCurrentIndex(Cell(a));
    EXPECT_EQ(grid->Description()->ShownName(), "Album title");
    EXPECT_EQ(grid->Description()->ShownText(), "Album title description");
    // A click on the other row's name moves the description along.
    const QRect name = grid->View()->visualRect(Cell(b).siblingAtColumn(0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(grid->Description()->ShownName(), "Title colour");
    EXPECT_EQ(grid->Description()->ShownText(), "Title colour description");
    // Ending the edit clears the selection, and the area with it.
    grid->EndEdit();
    EXPECT_TRUE(grid->Description()->ShownName().isEmpty());
}
