#pragma once

#include <string>
#include <vector>

namespace steps {

// The extensions a folder add, a shell drop and the explorer list accept (case ignored).
// GIF files come in only through the file dialog.
bool HasPhotoExtension(const std::string& path);

// What looking at a file (without opening it) says about adding it as a photo.
enum class PhotoFileCheck { Ok, Missing, Folder, NotRegular, Empty };

// Never opens the file, so a FIFO or a device cannot block the caller.
PhotoFileCheck CheckPhotoFile(const std::string& path);
// A sentence for the user naming the file and why it was not added; empty for Ok.
std::string DescribeRefusal(const std::string& path, PhotoFileCheck check);

// Names in the order a user expects: letters without regard to case, runs of digits by their
// number (IMG_2 before IMG_10); names that tie so are ordered byte by byte.
bool NaturalNameLess(const std::string& a, const std::string& b);

// The entries of `folder` with a photo extension, ordered by file name with NaturalNameLess
// (not recursive). A folder that cannot be read gives an empty list.
std::vector<std::string> ListFolderPhotos(const std::string& folder);

// The file name without folder and extension (the timeline's label).
std::string PhotoLabel(const std::string& path);

}  // namespace steps
