#pragma once

#include <string>

namespace publish {

// The questions and notices of a publish run. The publish page implements it with message
// boxes; tests and the headless driver answer by rule.
class PublishPrompt {
public:
    virtual ~PublishPrompt() = default;
    // A Yes/No question box; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // An information box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

}  // namespace publish
