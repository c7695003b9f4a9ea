#pragma once

#include "../support/ScopedTemp.h"

#include <filesystem>
#include <string>

namespace swf::test {

// A fresh folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() : folder_("swf_test"), path_(folder_.Path()) {}

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    testsupport::ScopedTempFolder folder_;
    std::filesystem::path path_;
};

}  // namespace swf::test
