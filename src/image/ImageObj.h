#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "image/Image.h"
#include "image/PhotoEdits.h"
#include "image/PhotoListNode.h"
#include "image/Resize.h"

namespace image {

// One output of a multi-size render: a JPEG file of width x height.
struct RenderTarget {
    std::string path;
    int width = 0, height = 0;
    bool scratch = false;  // a working file the caller deletes: not flushed to the disk
};

}  // namespace image

// The imaging side's list of the project's photos: the same _PHOTO_LIST_NODE records as the
// project's list, in the same order, each with the imaging data kept for it (its edits).
// The records belong to the project; an entry only points at its record. Every operation
// returns a long, 0 or more meaning success.
//
// Rendering, the photo edits and their file are implemented in further ImageObj*.cpp files;
// they extend NodeData with what they keep per photo.
class CImageObj {
public:
    // What the list keeps for one photo. A reorder takes entries out (RemoveAt) and puts
    // the same entries back (InsertNode), so the edits move with their photo.
    struct NodeData {
        explicit NodeData(_PHOTO_LIST_NODE* photo) : node(photo) {}
        _PHOTO_LIST_NODE* node;   // not owned
        image::PhotoEdits edits;  // the user's edits of this photo
    };

    using EntryList = std::list<std::unique_ptr<NodeData>>;
    // A place in the list. The position of index -1 (or of the count) is the end: inserting
    // "before" it appends. Positions stay valid while other entries are added or removed.
    using Position = EntryList::iterator;

    CImageObj();
    virtual ~CImageObj();
    CImageObj(const CImageObj&) = delete;
    CImageObj& operator=(const CImageObj&) = delete;

    // Where text effects are found: the program folder, without a trailing '/'.
    long SetTextEffectBaseFolder(const std::string& folder);
    const std::string& GetTextEffectBaseFolder() const { return textEffectFolder_; }

    // Appends a record; returns its index.
    long AddFlashPhotoNode(_PHOTO_LIST_NODE* node);
    long AddTail(_PHOTO_LIST_NODE* node);
    // Removes the entry and its edits; the record stays the caller's.
    long RemoveFlashPhotoNodeByIndex(int index);

    // Position of the entry at `index`; -1 or the count give the end position.
    long GetPositionByIndex(int index, Position* position);
    // Puts a new record before (`before` non-zero) or after `position`; `inserted` receives
    // the new entry's position, so a run of records can follow one another.
    long InsertPhotListNode(Position position, _PHOTO_LIST_NODE* node, int before,
                            Position* inserted);

    // The entry data at `index`, still in the list.
    long GetNodeData(int index, NodeData** data);
    // Takes the entry at `index` out of the list, keeping its data for InsertNode.
    long RemoveAt(int index);
    // Puts an entry taken out by RemoveAt back, as InsertPhotListNode does for a record.
    // Data that was not taken out is refused.
    long InsertNode(Position position, NodeData* data, int before, Position* inserted);

    int GetCount() const { return static_cast<int>(entries_.size()); }
    // The record at `index`, or nullptr.
    _PHOTO_LIST_NODE* GetNode(int index) const;
    // Removes every entry (and any taken-out entry not put back).
    void RemoveAll();

    // Rendering (ImageObjRender.cpp). Renders the photo at `index` with its edits and its
    // rotation, fitted into width x height on the record's background colour, and writes it as
    // a baseline JPEG of that quality. `mode` is accepted for the callers (they pass 1).
    // 0 on success, negative on failure (nothing is written then).
    long SaveNodeToFile(const std::string& path, int index, int width, int height, int quality,
                        int mode);
    // The same rendering into memory.
    long RenderNode(int index, int width, int height, image::Image& out,
                    std::string* error = nullptr) const;
    // Renders the photo into several sizes from one decode (at the DCT scale the largest
    // needs); each output is what RenderNode gives for its size.
    long RenderNodeSizes(int index, const std::vector<image::Size>& sizes,
                         std::vector<image::Image>& out, std::string* error = nullptr) const;
    // RenderNodeSizes into JPEG files; `results` holds each file's result as SaveNodeToFile
    // gives it, and the worst of them is returned.
    long SaveNodeToFiles(int index, const std::vector<image::RenderTarget>& targets, int quality,
                         std::vector<long>& results, std::string* error = nullptr) const;
    // The memory that rendering the photo at `index` into width x height holds at most
    // (decoded pixels, fitted copy, canvas), judged from the file's header
    // (ImageObjMeasure.cpp). False with `error` (naming the file and the reason) when the file
    // cannot be read or the picture has more than `maxPixels` pixels; `bytes` is 0 when the
    // header does not tell the size.
    bool MeasureNode(int index, int width, int height, std::uint64_t maxPixels,
                     std::uint64_t& bytes, std::string* error = nullptr) const;

    // The edits of one photo (ImageObjEdits.cpp); the photo editing dialog reads and sets them.
    long GetPhotoEdits(int index, image::PhotoEdits* edits) const;
    long SetPhotoEdits(int index, const image::PhotoEdits& edits);

    // The edits of all photos in the ".info" file beside the project. Each entry records its
    // photo's position and path; on loading an entry goes to the photo at that position when
    // the path matches, else to the first photo with that path still without edits, else
    // nowhere. Photos without an entry get no edits. Negative when the file cannot be written
    // or read (loading then leaves every photo's edits as they were).
    long SaveToXMLFile(const std::string& path) const;
    long LoadFromXMLFile(const std::string& path);

protected:
    EntryList::iterator IteratorAt(int index);
    NodeData* EntryAt(int index) const;

    EntryList entries_;
    // Entries taken out by RemoveAt, waiting for InsertNode; freed with the object.
    std::vector<std::unique_ptr<NodeData>> detached_;
    std::string textEffectFolder_;
};
