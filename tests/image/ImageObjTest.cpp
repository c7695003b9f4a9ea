/*
 * Checks the list operations of CImageObj against a plain vector that receives the same changes.
 * The fixture's helpers insert and move photos in both, and ExpectSameOrder then compares them
 * entry by entry. The tests go from single operations through tables of moves and refused
 * arguments to a long pseudo-random sequence. Moving depends on an order of calls: an entry's data
 * is fetched by index, the entry is removed, and the same data is inserted again.
 */
#include "image/ImageObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A set of records owned by the test and a plain vector standing for the project's list.
class ImageObjListTest : public ::testing::Test {
protected:
    // The record stays in records_ until the test ends, even after it leaves the list, so pointers
    // kept in model_ or by a test remain valid.
    _PHOTO_LIST_NODE* MakeNode(const std::string& title) {
        auto node = std::make_unique<_PHOTO_LIST_NODE>();
        image::SetNodeText(node->szTitle, title);
        records_.push_back(std::move(node));
        return records_.back().get();
    }

    void ExpectSameOrder() {
        // A different count ends the comparison here, before the loop could index past the end of
        // model_.
        ASSERT_EQ(obj_.GetCount(), static_cast<int>(model_.size()));
        for (int i = 0; i < obj_.GetCount(); ++i) {
            EXPECT_EQ(obj_.GetNode(i), model_[static_cast<std::size_t>(i)]) << "index " << i;
            CImageObj::NodeData* data = nullptr;
            ASSERT_GE(obj_.GetNodeData(i, &data), 0);
            EXPECT_EQ(data->node, model_[static_cast<std::size_t>(i)]);
        }
    }

    // Inserts records at `target` (-1: at the end) the way the timeline does.
    void InsertAt(int target, const std::vector<_PHOTO_LIST_NODE*>& nodes) {
        if (target < 0) {
            for (auto* n : nodes) {
                ASSERT_GE(obj_.AddTail(n), 0);
                model_.push_back(n);
            }
            return;
        }
        // Only the first record goes before the target. The call then stores the new entry's
        // position in pos, and the rest go after it one by one: x, y, z dropped on b gives x y z
        // b. Inserting each before the last one would reverse them.
        CImageObj::Position pos;
        ASSERT_GE(obj_.GetPositionByIndex(target, &pos), 0);
        int before = 1;
        for (auto* n : nodes) {
            ASSERT_GE(obj_.InsertPhotListNode(pos, n, before, &pos), 0);
            before = 0;
        }
        model_.insert(model_.begin() + target, nodes.begin(), nodes.end());
    }

    // Moves the photos at `indices` (ascending) before the photo at `target`, or to the end.
    void MoveTo(const std::vector<int>& indices, int target) {
        // The target is remembered as a pointer because its index shifts when entries before it
        // are removed.
        _PHOTO_LIST_NODE* targetNode =
            target >= 0 ? model_[static_cast<std::size_t>(target)] : nullptr;
        std::vector<_PHOTO_LIST_NODE*> moved;
        std::vector<CImageObj::NodeData*> data;
        for (int i : indices) {
            moved.push_back(model_[static_cast<std::size_t>(i)]);
            CImageObj::NodeData* d = nullptr;
            // The data has to be collected while the old indices still hold, before the first
            // removal.
            ASSERT_GE(obj_.GetNodeData(i, &d), 0);
            data.push_back(d);
        }
        // Removal runs from the highest index down, so the smaller ones still name the right
        // entries. This is why indices must be ascending.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            ASSERT_GE(obj_.RemoveAt(*it), 0);
            model_.erase(model_.begin() + *it);
        }
        int k = -1;
        if (targetNode) {
            // Finds the target's index after the removals. Moving entry 0 of abcdef before index 3
            // leaves bcdef, where d now stands at 2, and the result is bcadef. With no target, k
            // stays -1, which means the end.
            k = static_cast<int>(std::find(model_.begin(), model_.end(), targetNode) -
                                 model_.begin());
        }
        CImageObj::Position pos;
        ASSERT_GE(obj_.GetPositionByIndex(k, &pos), 0);
        int before = 1;
        for (auto* d : data) {
            // Hands back the data taken out earlier instead of adding the record anew, so what
            // belongs to the entry moves with it.
            ASSERT_GE(obj_.InsertNode(pos, d, before, &pos), 0);
            before = 0;
        }
        model_.insert(k < 0 ? model_.end() : model_.begin() + k, moved.begin(), moved.end());
    }

    // Declared before obj_ and so destroyed after it: the records outlive the list that points to
    // them.
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> records_;
    std::vector<_PHOTO_LIST_NODE*> model_;
    CImageObj obj_;
};

TEST_F(ImageObjListTest, AddAppendsInOrder) {
    auto* a = MakeNode("a");
    auto* b = MakeNode("b");
    // The return value is the index of the new entry, not just a success code.
    EXPECT_EQ(obj_.AddFlashPhotoNode(a), 0);
    EXPECT_EQ(obj_.AddFlashPhotoNode(b), 1);
    model_ = {a, b};
    ExpectSameOrder();
}

TEST_F(ImageObjListTest, InsertRunStandsAtTheDropIndexInOrder) {
    InsertAt(-1, {MakeNode("a"), MakeNode("b"), MakeNode("c")});
    InsertAt(1, {MakeNode("x"), MakeNode("y"), MakeNode("z")});
    ExpectSameOrder();
    EXPECT_EQ(image::NodeText(obj_.GetNode(1)->szTitle), "x");
    EXPECT_EQ(image::NodeText(obj_.GetNode(3)->szTitle), "z");
    EXPECT_EQ(image::NodeText(obj_.GetNode(4)->szTitle), "b");
    InsertAt(0, {MakeNode("first")});
    // An index equal to the count is valid and means the end, just as -1 does.
    InsertAt(obj_.GetCount(), {MakeNode("last")});
    ExpectSameOrder();
}

TEST_F(ImageObjListTest, RemoveByIndexKeepsTheOthersInOrder) {
    InsertAt(-1, {MakeNode("a"), MakeNode("b"), MakeNode("c"), MakeNode("d")});
    // Each index applies to the list as it is by then: abcd loses d, then b, then a, and only c
    // remains. Index 1 is therefore out of range afterwards.
    for (int index : {3, 1, 0}) {
        ASSERT_EQ(obj_.RemoveFlashPhotoNodeByIndex(index), 0);
        model_.erase(model_.begin() + index);
        ExpectSameOrder();
    }
    EXPECT_LT(obj_.RemoveFlashPhotoNodeByIndex(1), 0);
    EXPECT_LT(obj_.RemoveFlashPhotoNodeByIndex(-1), 0);
    ExpectSameOrder();
}

// One move of entries in the list abcdef. The target is an index from before the move, or -1 for
// the end.
struct MoveCase {
    const char* name;
    std::vector<int> indices;
    int target;
    const char* expected;  // titles after the move
};

class ImageObjMoveTest : public ImageObjListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ImageObjMoveTest, MovedEntriesStandBeforeTheTargetInTheirOldOrder) {
    const MoveCase& c = GetParam();
    for (char t : std::string("abcdef")) InsertAt(-1, {MakeNode(std::string(1, t))});
    MoveTo(c.indices, c.target);
    ExpectSameOrder();
    std::string titles;
    for (int i = 0; i < obj_.GetCount(); ++i) titles += image::NodeText(obj_.GetNode(i)->szTitle);
    EXPECT_EQ(titles, c.expected);
}

// The last argument names each case after its first field. GoogleTest accepts only letters, digits
// and underscores there, without repeats.
INSTANTIATE_TEST_SUITE_P(Cases, ImageObjMoveTest,
                         ::testing::Values(MoveCase{"OneForward", {4}, 1, "aebcdf"},
                                           MoveCase{"OneBackward", {0}, 3, "bcadef"},
                                           MoveCase{"SeveralToFront", {2, 4, 5}, 0, "cefabd"},
                                           MoveCase{"SeveralToEnd", {0, 2}, -1, "bdefac"},
                                           MoveCase{"AllToEnd", {0, 1, 2, 3, 4, 5}, -1, "abcdef"},
                                           MoveCase{"ScatteredIntoMiddle", {0, 5}, 3, "bcafde"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImageObjListTest, EntryDataTravelsWithItsPhotoOnReorder) {
    InsertAt(-1, {MakeNode("a"), MakeNode("b"), MakeNode("c")});
    CImageObj::NodeData* before = nullptr;
    ASSERT_EQ(obj_.GetNodeData(2, &before), 0);
    MoveTo({2}, 0);
    CImageObj::NodeData* after = nullptr;
    ASSERT_EQ(obj_.GetNodeData(0, &after), 0);
    // Compares the pointers: the entry must keep the very same data object, not an equal copy.
    EXPECT_EQ(before, after);
}

TEST_F(ImageObjListTest, InsertNodeRefusesDataThatWasNotTakenOut) {
    InsertAt(-1, {MakeNode("a"), MakeNode("b")});
    CImageObj::NodeData* data = nullptr;
    ASSERT_EQ(obj_.GetNodeData(0, &data), 0);
    CImageObj::Position pos;
    ASSERT_EQ(obj_.GetPositionByIndex(-1, &pos), 0);
    // The data still belongs to an entry in the list, and inserting it would make two entries
    // share it.
    EXPECT_LT(obj_.InsertNode(pos, data, 1, &pos), 0);
    // Once taken out it goes back exactly once.
    ASSERT_EQ(obj_.RemoveAt(0), 0);
    ASSERT_EQ(obj_.GetPositionByIndex(-1, &pos), 0);
    EXPECT_EQ(obj_.InsertNode(pos, data, 1, &pos), 0);
    EXPECT_LT(obj_.InsertNode(pos, data, 0, &pos), 0);
    // Entry a was taken out and put back at the end, so the order is now b, a.
    model_ = {model_[1], model_[0]};
    ExpectSameOrder();
}

TEST_F(ImageObjListTest, BadIndicesAndPositionsAreRefused) {
    InsertAt(-1, {MakeNode("a")});
    CImageObj::Position pos;
    // With one entry, index 1 would still be accepted as the end; 2 is the first index past that.
    EXPECT_LT(obj_.GetPositionByIndex(2, &pos), 0);
    EXPECT_LT(obj_.GetPositionByIndex(-2, &pos), 0);
    EXPECT_LT(obj_.GetPositionByIndex(0, nullptr), 0);
    CImageObj::NodeData* data = nullptr;
    EXPECT_LT(obj_.GetNodeData(1, &data), 0);
    EXPECT_LT(obj_.RemoveAt(1), 0);
    EXPECT_EQ(obj_.GetNode(5), nullptr);
    // "After the end" has no meaning.
    ASSERT_EQ(obj_.GetPositionByIndex(-1, &pos), 0);
    EXPECT_LT(obj_.InsertPhotListNode(pos, MakeNode("b"), 0, &pos), 0);
    EXPECT_LT(obj_.AddTail(nullptr), 0);
    ExpectSameOrder();
}

TEST_F(ImageObjListTest, TakenOutEntriesNotPutBackAreFreedWithTheList) {
    // Runs under ASan in CI: nothing may leak.
    InsertAt(-1, {MakeNode("a"), MakeNode("b")});
    // From here the list holds one entry in place and one taken out. RemoveAll has to deal with
    // both, while the second list below is destroyed with its only entry taken out.
    ASSERT_EQ(obj_.RemoveAt(0), 0);
    auto other = std::make_unique<CImageObj>();
    other->AddTail(MakeNode("c"));
    other->RemoveAt(0);
    other.reset();
    obj_.RemoveAll();
    EXPECT_EQ(obj_.GetCount(), 0);
}

TEST_F(ImageObjListTest, RandomSequencesKeepBothListsInStep) {
    // The fixed seed gives the same sequence on every run, so the step number in a failure message
    // can be reproduced.
    std::mt19937 rng(12345);
    for (int step = 0; step < 400; ++step) {
        const int count = obj_.GetCount();
        // Values 2 and 3 both lead to a move, which makes moves about half of the steps. An empty
        // list always gets an insertion.
        const int op = static_cast<int>(rng() % 4);
        if (op == 0 || count == 0) {
            std::vector<_PHOTO_LIST_NODE*> nodes;
            for (unsigned i = 0, n = 1 + rng() % 3; i < n; ++i) nodes.push_back(MakeNode("n"));
            // Ranges from -1, the end, to count - 1; an empty list yields -1 only.
            const int target = static_cast<int>(rng() % static_cast<unsigned>(count + 1)) - 1;
            InsertAt(target, nodes);
        } else if (op == 1) {
            const int index = static_cast<int>(rng() % static_cast<unsigned>(count));
            ASSERT_EQ(obj_.RemoveFlashPhotoNodeByIndex(index), 0);
            model_.erase(model_.begin() + index);
        } else {
            std::vector<int> indices;
            for (int i = 0; i < count; ++i) {
                if (rng() % 3 == 0) indices.push_back(i);
            }
            if (indices.empty()) continue;
            int target = static_cast<int>(rng() % static_cast<unsigned>(count + 1)) - 1;
            // A photo that is itself being moved cannot serve as the target, since MoveTo looks
            // for it after the removals. Such a move goes to the end instead.
            if (target >= 0 && std::count(indices.begin(), indices.end(), target)) target = -1;
            MoveTo(indices, target);
        }
        // A failed ASSERT inside a helper only leaves that helper. This wrapper passes it on and
        // stops the test at the first step where the counts differ.
        ASSERT_NO_FATAL_FAILURE(ExpectSameOrder()) << "step " << step;
    }
}

}  // namespace
