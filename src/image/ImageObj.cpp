/*
 * Keeps the ordered photo list, where each entry owns its imaging data but only points at the
 * photo's record. Entries are reached by index, with a walk along the list, or by position. A
 * reorder passes an entry through a holding vector: RemoveAt moves it there and InsertNode moves
 * it back, so its data keeps the same address and edits throughout.
 */
#include "image/ImageObj.h"

#include <algorithm>
#include <iterator>

CImageObj::CImageObj() = default;

CImageObj::~CImageObj() = default;

long CImageObj::SetTextEffectBaseFolder(const std::string& folder) {
    textEffectFolder_ = folder;
    return 0;
}

long CImageObj::AddFlashPhotoNode(_PHOTO_LIST_NODE* node) {
    return AddTail(node);
}

long CImageObj::AddTail(_PHOTO_LIST_NODE* node) {
    if (!node) return -1;
    entries_.push_back(std::make_unique<NodeData>(node));
    return static_cast<long>(entries_.size()) - 1;
}

// Destroys the entry's data, so a pointer got from GetNodeData dangles afterwards; RemoveAt is the
// call that keeps it.
long CImageObj::RemoveFlashPhotoNodeByIndex(int index) {
    auto it = IteratorAt(index);
    if (it == entries_.end()) return -1;
    entries_.erase(it);
    return 0;
}

long CImageObj::GetPositionByIndex(int index, Position* position) {
    if (!position) return -1;
    // The end is handled here because IteratorAt also returns it for a bad index. With 3 entries,
    // -1 and 3 give the end, while 4 fails.
    if (index == -1 || index == GetCount()) {
        *position = entries_.end();
        return 0;
    }
    auto it = IteratorAt(index);
    if (it == entries_.end()) return -1;
    *position = it;
    return 0;
}

long CImageObj::InsertPhotListNode(Position position, _PHOTO_LIST_NODE* node, int before,
                                   Position* inserted) {
    if (!node) return -1;
    if (!before && position == entries_.end()) return -1;  // nothing to insert after
    auto where = before ? position : std::next(position);
    auto it = entries_.insert(where, std::make_unique<NodeData>(node));
    if (inserted) *inserted = it;
    return 0;
}

long CImageObj::GetNodeData(int index, NodeData** data) {
    if (!data) return -1;
    NodeData* entry = EntryAt(index);
    if (!entry) return -1;
    *data = entry;
    return 0;
}

// Later indexes drop by one. To move A last in A, B, C: fetch its data, remove index 0, take the
// position of index 1 (now C) and insert after it.
long CImageObj::RemoveAt(int index) {
    auto it = IteratorAt(index);
    if (it == entries_.end()) return -1;
    detached_.push_back(std::move(*it));
    entries_.erase(it);
    return 0;
}

long CImageObj::InsertNode(Position position, NodeData* data, int before, Position* inserted) {
    // Compares addresses only, so a pointer that is not among the detached entries is refused
    // without being dereferenced.
    auto found = std::find_if(detached_.begin(), detached_.end(),
                              [data](const auto& d) { return d.get() == data; });
    if (!data || found == detached_.end()) return -1;
    if (!before && position == entries_.end()) return -1;
    auto where = before ? position : std::next(position);
    auto it = entries_.insert(where, std::move(*found));
    // Ownership has already moved to the list, so this erases just an empty slot.
    detached_.erase(found);
    if (inserted) *inserted = it;
    return 0;
}

_PHOTO_LIST_NODE* CImageObj::GetNode(int index) const {
    NodeData* entry = EntryAt(index);
    return entry ? entry->node : nullptr;
}

void CImageObj::RemoveAll() {
    entries_.clear();
    detached_.clear();
}

CImageObj::EntryList::iterator CImageObj::IteratorAt(int index) {
    if (index < 0 || index >= GetCount()) return entries_.end();
    return std::next(entries_.begin(), index);
}

CImageObj::NodeData* CImageObj::EntryAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return std::next(entries_.begin(), index)->get();
}
