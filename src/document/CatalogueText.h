#pragma once

#include <string>

// Helpers shared by the catalogue readers.
namespace catalogue {

// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string CutText(const std::string& text, std::size_t maxBytes);

// `folder` + '/' + `file` for a picture named by a catalogue: '\' reads as '/'; an empty
// name, an absolute name or one that climbs out of the folder gives an empty path.
std::string PicturePath(const std::string& folder, const std::string& file);

// "true" in any mix of cases.
bool IsTrue(const std::string* value);

}  // namespace catalogue
