#pragma once

#include "publish/PublishPrompt.h"

#include <string>
#include <vector>

namespace fixtures {

// Answers every question of a publish run with yes.
class AgreeingPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

// A run's problems, one a line, for a failure message.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace fixtures
