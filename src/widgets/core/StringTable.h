#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace app {

// Numbered texts of the windows (tooltips, questions, captions). Each window file adds the
// texts it uses; a number without text reads as empty.
QString LoadResString(int id);
void AddResStrings(std::initializer_list<std::pair<int, const char*>> strings);

}  // namespace app
