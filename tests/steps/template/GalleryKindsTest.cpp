// Every item of every template the program installs gets a property whose kind fits the
// item's values: its value and default are what the property shows and takes back unchanged,
// each of its choices can be picked and is shown as itself, numbers lie within their range.
#include "steps/template/TemplatePropertyKinds.h"

#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

using namespace tplui;

namespace {

std::string AppFolder() {
    const char* app = std::getenv("PICTAVO_APP_FOLDER");
    return app && *app ? app : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

void Leaves(CThemeTemplateItem* item, const std::function<void(CThemeTemplateItem&)>& visit) {
    if (item->GetSubItemCount() == 0) {
        visit(*item);
        return;
    }
    for (int i = 0; i < item->GetSubItemCount(); ++i) Leaves(item->GetSubItem(i), visit);
}

const char* KindName(PropKind kind) {
    switch (kind) {
        case PropKind::Group:
            return "group";
        case PropKind::Plain:
            return "plain";
        case PropKind::Spin:
            return "spin";
        case PropKind::Float:
            return "float";
        case PropKind::Slider:
            return "slider";
        case PropKind::Color:
            return "colour";
        case PropKind::File:
            return "file";
        case PropKind::Folder:
            return "folder";
        case PropKind::Password:
            return "password";
        case PropKind::Background:
            return "background";
        case PropKind::Text:
            return "text";
    }
    return "?";
}

// What does not fit between the item's kind and its values; empty when everything fits.
std::vector<std::string> Misfits(CThemeTemplateItem& item, const std::string& app) {
    std::vector<std::string> out;
    auto misfit = [&out, &item](const std::string& what) {
        out.push_back(item.display_name + ": " + what);
    };
    // Hidden and fixed items are checked as if they were shown and could be changed.
    const std::uint32_t style = item.item_style;
    item.item_style = style | 3u;
    const TemplateValue kept = item.value;
    const auto spec = MakePropSpec(item);
    if (!spec) {
        misfit("gets no property");
        item.item_style = style;
        return out;
    }
    const std::string kind = KindName(spec->kind);

    const TemplateValueType type = TemplateValueTypeOf(item.item_category);
    for (const auto& [which, value] :
         {std::pair<const char*, TemplateValue>{"value", kept}, {"default", item.value_def}}) {
        item.value = value;
        if (type == TemplateValueType::Boolean && !std::holds_alternative<bool>(value)) {
            misfit(std::string(which) + " is not true or false");
        }
        if (type == TemplateValueType::Color && !std::holds_alternative<std::int32_t>(value)) {
            misfit(std::string(which) + " is not a colour");
        }
        const std::string shown = FormatProp(*spec, item);
        // What the property shows, typed back, is taken and changes nothing.
        const ParseResult back = ApplyEditText(*spec, item, shown, app);
        if (!back.ok || back.changed) {
            misfit(std::string(which) + " \"" + shown + "\" is not taken back by its " + kind +
                   " property");
        }
        if (spec->kind == PropKind::Spin || spec->kind == PropKind::Slider) {
            long n = 0;
            if (!item.GetValueLong(n, 10) || n < spec->lower || n > spec->upper) {
                misfit(std::string(which) + " lies outside its range");
            }
        }
        if (!spec->options.empty() &&
            std::find(spec->options.begin(), spec->options.end(), shown) == spec->options.end()) {
            misfit(std::string(which) + " shows \"" + shown + "\", which is none of its choices");
        }
    }
    // Each choice can be picked and reads as itself.
    for (const std::string& option : spec->options) {
        item.value = kept;
        const ParseResult r = ApplyEditText(*spec, item, option, app);
        const std::string shown = FormatProp(*spec, item);
        if (!r.ok || shown != option) {
            misfit("its " + kind + " property shows the choice \"" + option + "\" as \"" + shown +
                   "\"");
        }
    }
    item.value = kept;
    item.item_style = style;
    return out;
}

}  // namespace

TEST(GalleryKindsTest, EveryItemsKindFitsItsValues) {
    CThemeTemplateManager templates;
    templates.SetFolders(AppFolder(), std::string(PICTAVO_TEST_BINARY_DIR) + "/no-user-data");
    ASSERT_TRUE(templates.LoadTemplateClasses());
    ASSERT_GE(templates.GetClassCount(), 3);
    int checked = 0;
    std::vector<std::string> misfits;
    for (int c = 0; c < templates.GetClassCount(); ++c) {
        CThemeTemplateClass* cls = templates.GetClass(c);
        for (int i = 0; i < cls->GetItemCount(); ++i) {
            CThemeTemplateClassItem* entry = cls->GetItem(i);
            ASSERT_TRUE(templates.LoadTemplate(entry)) << entry->GetFilePath();
            Leaves(templates.GetRoot(), [&](CThemeTemplateItem& item) {
                ++checked;
                for (const std::string& m : Misfits(item, AppFolder())) {
                    misfits.push_back(entry->GetFileName() + ": " + m);
                }
            });
        }
    }
    EXPECT_GT(checked, 0);
    std::ostringstream list;
    for (const std::string& m : misfits) list << "\n  " << m;
    EXPECT_TRUE(misfits.empty()) << list.str();
}

// The check itself: a list of words given to the password kind, and a number outside its
// range, are caught.
TEST(GalleryKindsTest, TheCheckCatchesAChoiceShownMaskedAndANumberOutOfRange) {
    auto password = CreateTemplateItem(60);
    password->item_category = 60;
    password->display_name = "Alignment";
    password->value = std::string("center");
    password->value_def = std::string("center");
    password->value_list = {"left", "center", "right"};
    const std::vector<std::string> masked = Misfits(*password, AppFolder());
    EXPECT_FALSE(masked.empty());
    EXPECT_EQ(std::get<std::string>(password->value), "center");  // left as it was

    auto spin = CreateTemplateItem(12);
    spin->item_category = 12;
    spin->display_name = "Gap";
    spin->value = std::int32_t{500};
    spin->value_def = std::int32_t{5};
    auto* ranged = static_cast<CThemeTemplateItemLong*>(spin.get());
    ranged->min_value = 0;
    ranged->max_value = 40;
    ranged->has_range = true;
    EXPECT_FALSE(Misfits(*spin, AppFolder()).empty());
    spin->value = std::int32_t{5};
    EXPECT_TRUE(Misfits(*spin, AppFolder()).empty());
}
