#pragma once

// Small valid documents shared by the document fuzzers and their seed tool.

namespace fuzzsamples {

// A template profile with every kind of item the tree knows.
extern const char* const kProfile;
// A project with two photos, music and template values.
extern const char* const kProject;
// The edits of three photos.
extern const char* const kPhotoEdits;

}  // namespace fuzzsamples
