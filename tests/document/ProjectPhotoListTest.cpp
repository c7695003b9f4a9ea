/*
 * Drives CAlbumProject's photo list through adding, inserting, removing, moving and clearing, and
 * checks that the image object's list follows. Node and Nodes make records whose titles are short
 * labels, so a whole sequence can be written as a string such as "abxycd". Order reads that string
 * back and on the way compares the two lists by count and by record address. The tests share the
 * fixture's project_, and gtest builds a fresh fixture for each test, so every test starts from a
 * new project.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/AlbumProject.h"

namespace {

// The project's list and the imaging list must name the same records in the same order
// after every change.
class ProjectPhotoListTest : public ::testing::Test {
protected:
    // The expected strings rely on the title being the file name without folder and extension:
    // "/photos/a.jpg" must give "a".
    std::unique_ptr<_PHOTO_LIST_NODE> Node(const std::string& name) {
        return project_.CreatePhotoNode("/photos/" + name + ".jpg");
    }
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> Nodes(const std::string& names) {
        std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
        for (char c : names) nodes.push_back(Node(std::string(1, c)));
        return nodes;
    }
    // Titles in project order, after checking both lists agree.
    std::string Order() {
        const CImageObj* obj = project_.GetImageObj();
        EXPECT_EQ(obj->GetCount(), project_.GetPhotoCount());
        std::string titles;
        for (int i = 0; i < project_.GetPhotoCount(); ++i) {
            // Addresses are compared, not contents, so an equal copy in the imaging list would
            // fail here.
            EXPECT_EQ(obj->GetNode(i), project_.GetPhoto(i)) << "index " << i;
            titles += image::NodeText(project_.GetPhoto(i)->szTitle);
        }
        return titles;
    }

    CAlbumProject project_;
};

TEST_F(ProjectPhotoListTest, AddInsertRemoveAndMoveKeepBothListsInStep) {
    for (char c : std::string("abcd")) project_.AddPhoto(Node(std::string(1, c)));
    EXPECT_EQ(Order(), "abcd");
    // The result is the index of the first inserted photo. At -1 the photos are appended, so the
    // next call returns the old count, 6.
    EXPECT_EQ(project_.InsertPhotos(2, Nodes("xy")), 2);
    EXPECT_EQ(Order(), "abxycd");
    EXPECT_EQ(project_.InsertPhotos(-1, Nodes("z")), 6);
    EXPECT_EQ(Order(), "abxycdz");
    EXPECT_EQ(project_.InsertPhotos(0, Nodes("0")), 0);
    EXPECT_EQ(Order(), "0abxycdz");
    EXPECT_EQ(project_.InsertPhotos(8, Nodes("9")), 8);  // at the count: appended
    EXPECT_EQ(Order(), "0abxycdz9");

    // Ownership passes to the caller, so the record can still be read after it has left both
    // lists.
    auto removed = project_.RemovePhotoAt(3);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(image::NodeText(removed->szTitle), "x");
    EXPECT_EQ(Order(), "0abycdz9");

    // Indices and target refer to the list before the move: in "0abycdz9", 1 is a, 6 is z and 4 is
    // c.
    EXPECT_TRUE(project_.MovePhotos({1, 6}, 4));  // a and z before c
    EXPECT_EQ(Order(), "0byazcd9");
    // Target -1 moves to the end, and the moved photos keep their relative order: 0, then y.
    EXPECT_TRUE(project_.MovePhotos({0, 2}, -1));
    EXPECT_EQ(Order(), "bazcd90y");
    EXPECT_TRUE(project_.MovePhotos({7, 6, 7}, 0));  // duplicates and order do not matter
    EXPECT_EQ(Order(), "0ybazcd9");
}

TEST_F(ProjectPhotoListTest, InvalidRequestsChangeNothing) {
    for (char c : std::string("abc")) project_.AddPhoto(Node(std::string(1, c)));
    EXPECT_EQ(project_.InsertPhotos(4, Nodes("x")), -1);
    EXPECT_EQ(project_.InsertPhotos(-2, Nodes("x")), -1);
    EXPECT_EQ(project_.RemovePhotoAt(3), nullptr);
    EXPECT_EQ(project_.RemovePhotoAt(-1), nullptr);
    EXPECT_FALSE(project_.MovePhotos({}, 0));
    EXPECT_FALSE(project_.MovePhotos({3}, 0));
    EXPECT_FALSE(project_.MovePhotos({-1}, 0));
    // The count, 3 here, is refused as a move target although InsertPhotos accepts it as an append
    // position; moves use -1 for that.
    EXPECT_FALSE(project_.MovePhotos({0}, 3));
    EXPECT_FALSE(project_.MovePhotos({0, 1}, 1));  // onto one of the moved photos
    EXPECT_EQ(project_.AddPhoto(nullptr), nullptr);
    EXPECT_EQ(Order(), "abc");
}

TEST_F(ProjectPhotoListTest, ClearAndNewProjectEmptyBothLists) {
    for (char c : std::string("abc")) project_.AddPhoto(Node(std::string(1, c)));
    project_.ClearPhotoList();
    EXPECT_EQ(Order(), "");
    project_.AddPhoto(Node("d"));
    project_.NewProject();
    EXPECT_EQ(Order(), "");
    project_.AddPhoto(Node("e"));
    EXPECT_EQ(Order(), "e");
}

TEST_F(ProjectPhotoListTest, RandomSequencesKeepBothListsInStep) {
    // The fixed seed repeats the same sequence, so a reported step number can be reproduced.
    std::mt19937 rng(2024);
    int made = 0;
    for (int step = 0; step < 300; ++step) {
        const int count = project_.GetPhotoCount();
        switch (rng() % 4) {
            case 0:
                project_.AddPhoto(Node("n" + std::to_string(made++)));
                break;
            case 1: {
                std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
                for (unsigned i = 0, n = 1 + rng() % 3; i < n; ++i) {
                    nodes.push_back(Node("i" + std::to_string(made++)));
                }
                // Gives -1 to count, the full range InsertPhotos accepts; with 3 photos, rng() % 5
                // - 1 is -1 to 3. The call must therefore succeed.
                const int at = static_cast<int>(rng() % static_cast<unsigned>(count + 2)) - 1;
                EXPECT_GE(project_.InsertPhotos(at, std::move(nodes)), 0);
                break;
            }
            case 2:
                if (count > 0) {
                    project_.RemovePhotoAt(static_cast<int>(rng() % static_cast<unsigned>(count)));
                }
                break;
            default: {
                if (count == 0) break;
                std::vector<int> indices;
                for (int i = 0; i < count; ++i) {
                    if (rng() % 3 == 0) indices.push_back(i);
                }
                // Gives -1 to count - 1. The result of the move is not checked, because indices
                // may be empty or contain the target; a refused move must also leave the lists in
                // step.
                const int target = static_cast<int>(rng() % static_cast<unsigned>(count + 1)) - 1;
                project_.MovePhotos(indices, target);
            }
        }
        // Called for its checks; the title string is not needed.
        Order();
        if (HasFailure()) FAIL() << "step " << step;
    }
}

}  // namespace
