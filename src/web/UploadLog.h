#pragma once

#include <string>

namespace web {

// The upload log: a small HTML page of the confirmed uploads, newest first. Each entry holds
// the time and the page and movie links; links are escaped and only http(s) links are made
// clickable. The page is rewritten atomically.

// The text of one entry (the links already escaped inside it).
std::string MakeUploadLogEntry(const std::string& pageLink, const std::string& movieLink,
                               const std::string& when);

// Adds an entry at the top of the log at `path`, creating the page when missing. False (with
// `error`) when the file cannot be written, or exists but is not a log this program wrote (it
// is then left as it is).
bool AppendUploadLogEntry(const std::string& path, const std::string& pageLink,
                          const std::string& movieLink, std::string* error = nullptr);

}  // namespace web
