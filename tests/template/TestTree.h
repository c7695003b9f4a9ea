/*
 * Lets a test write, name and read files by paths relative to a temporary root.
 */
#pragma once

// A temporary folder per test, removed afterwards, with small helpers to fill it.

#include "../support/ScopedTemp.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestTree {
public:
    explicit TestTree(const std::string& tag) : folder_(tag), root_(folder_.Path()) {}

    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    std::string Write(const std::string& relative, const std::string& content) const {
        std::filesystem::path p = root_ / relative;
        // An output stream does not create missing folders, so they must exist before the file is
        // opened.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // A file that cannot be opened gives an empty string, not an error.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    // Must stay declared before root_, whose initializer reads this folder's path.
    testsupport::ScopedTempFolder folder_;
    std::filesystem::path root_;
};
