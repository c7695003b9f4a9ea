#pragma once

#include "../support/ScopedTemp.h"

#include <string>

// A folder of its own for each test, removed afterwards; safe under ctest -j.
class TempFolder {
public:
    TempFolder() : folder_("pictavo-publish") {}

    // The folder with a trailing '/', as the system keeps folders.
    std::string Folder() const { return folder_.Path() + "/"; }
    std::string operator/(const std::string& name) const { return folder_ / name; }

private:
    testsupport::ScopedTempFolder folder_;
};
