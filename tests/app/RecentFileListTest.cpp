/*
 * Checks the recent-file list in memory and as stored values: order, limit, duplicates, removal,
 * and what reading back does with bad or absent entries. The stored cases first point
 * XDG_CONFIG_HOME at a temporary folder, so that Save, Load and direct access to the store all
 * meet in the same throwaway settings.
 */
#include "app/RecentFileList.h"

#include <gtest/gtest.h>

#include "../support/ScopedTemp.h"
#include "platform/RegistryStore.h"

namespace {

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndBounded) {
    app::CRecentFileList list;
    EXPECT_EQ(list.Size(), 12);
    // Fifteen adds against a limit of 12 push out the three oldest, 0 to 2, which leaves 14 at the
    // front and 3 at the back.
    for (int i = 0; i < 15; ++i) {
        list.Add(QStringLiteral("/p/%1.ptv").arg(i));
    }
    ASSERT_EQ(list.Files().size(), 12);
    EXPECT_EQ(list.Files().front(), QStringLiteral("/p/14.ptv"));
    EXPECT_EQ(list.Files().back(), QStringLiteral("/p/3.ptv"));
    // An entry already there moves to the top instead of appearing twice.
    list.Add(QStringLiteral("/p/7.ptv"));
    EXPECT_EQ(list.Files().size(), 12);
    EXPECT_EQ(list.Files().front(), QStringLiteral("/p/7.ptv"));
    EXPECT_EQ(list.Files().count(QStringLiteral("/p/7.ptv")), 1);
    list.Remove(QStringLiteral("/p/7.ptv"));
    EXPECT_EQ(list.Files().size(), 11);
    // An empty name is ignored, so the count stays at 11.
    list.Add(QString());
    EXPECT_EQ(list.Files().size(), 11);
}

TEST(RecentFileListTest, StoredAsNumberedValuesAndReadBackSkippingBadOnes) {
    testsupport::ScopedTempFolder temp;
    testsupport::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", temp.Path());
    app::CRecentFileList list(4);
    list.Add(QStringLiteral("/p/old.ptv"));
    list.Add(QStringLiteral("/p/new.ptv"));
    ASSERT_TRUE(list.Save());
    {
        CRegistryStore store(app::CRecentFileList::kKeyPath);
        ASSERT_TRUE(store.OpenForWrite());
        std::string first;
        EXPECT_TRUE(store.ReadString("File1", first));
        // Numbering starts at 1 and follows the list's order, so File1 is the newest entry.
        EXPECT_EQ(first, "/p/new.ptv");
        // A value of the wrong type and a duplicate are skipped on reading.
        store.WriteDword("File3", 7);
        store.WriteString("File4", "/p/new.ptv");
        ASSERT_TRUE(store.Close());
    }
    app::CRecentFileList loaded(4);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Files(),
              (QStringList{QStringLiteral("/p/new.ptv"), QStringLiteral("/p/old.ptv")}));
}

TEST(RecentFileListTest, NoStoredListIsAnEmptyList) {
    testsupport::ScopedTempFolder temp;
    testsupport::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", temp.Path());
    app::CRecentFileList list;
    // This entry shows that a Load that finds nothing also empties the list, instead of leaving
    // the old content in place.
    list.Add(QStringLiteral("/p/x.ptv"));
    EXPECT_FALSE(list.Load());
    EXPECT_TRUE(list.Files().isEmpty());
}

}  // namespace
