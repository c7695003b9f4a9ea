#pragma once

// Finding a template's leaf items by the names a test knows them by.

#include "document/template/ThemeTemplateItem.h"

#include <string>

namespace testsupport {

// The first leaf below `node` (or `node` itself) whose display name is `name`; null if none.
inline CThemeTemplateItem* FindLeafByDisplayName(CThemeTemplateItem* node,
                                                 const std::string& name) {
    if (!node) return nullptr;
    if (node->display_name == name && node->GetSubItemCount() == 0) return node;
    for (int i = 0; i < node->GetSubItemCount(); ++i) {
        if (CThemeTemplateItem* found = FindLeafByDisplayName(node->GetSubItem(i), name))
            return found;
    }
    return nullptr;
}

// The same by the name the configuration file uses.
inline CThemeTemplateItem* FindLeafByXmlName(CThemeTemplateItem* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->xml_name == name && node->GetSubItemCount() == 0) return node;
    for (int i = 0; i < node->GetSubItemCount(); ++i) {
        if (CThemeTemplateItem* found = FindLeafByXmlName(node->GetSubItem(i), name)) return found;
    }
    return nullptr;
}

}  // namespace testsupport
