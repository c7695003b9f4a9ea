/*
 * Pins the rules around burning and reading a disc with fixed tables of input and expected result:
 * medium types and verdicts, write speeds, names on the disc and the bytes of the read commands.
 * The medium checks build on each other, since a profile is first mapped to a type code and the
 * verdict is then drawn from that code, the state flags and the test-burn choice. The last test
 * uses a newly made drive manager, and nothing here needs a disc in a drive.
 */
#include "disc/DiscRules.h"
#include "disc/DriveManager.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace disc;

// Types 0 and 1 are both refused, but they are kept apart because the medium check gives an
// unknown type and a wrong type different verdicts.
TEST(DiscType, ProfilesMapToTheAcceptedCodes) {
    struct Case {
        int profile, type;
        bool accepted;
    } cases[] = {
        {0x09, 2, true},  {0x0A, 3, true},  {0x11, 5, true},  {0x13, 7, true},
        {0x14, 8, true},  {0x1A, 9, true},  {0x1B, 13, true}, {0x08, 1, false},
        {0x10, 1, false}, {0x43, 1, false}, {0x00, 0, false}, {0xFFFF, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiscTypeFromProfile(c.profile), c.type) << c.profile;
        EXPECT_EQ(IsAcceptedDiscType(DiscTypeFromProfile(c.profile)), c.accepted) << c.profile;
    }
}

// The first rule that applies wins, so the rows with two problems fix the order. A used DVD+RW
// with test burning reports SimulateUnsupported, not that it holds data, while a used CD-RW with
// test burning gets as far as NotEmptyRewritable.
TEST(MediumCheck, VerdictsInTheOrderOfTheBoxes) {
    struct Case {
        MediumState state;
        bool test;
        MediumVerdict verdict;
    } cases[] = {
        {{false, false, 0, false}, false, MediumVerdict::NotReady},
        {{true, false, kDiscCdR, false}, false, MediumVerdict::NotReady},
        {{true, true, kDiscUnknown, false}, false, MediumVerdict::UnknownType},
        {{true, true, 1, false}, false, MediumVerdict::WrongType},
        // A blank CD-R with test burning: no box, the test flag stays.
        {{true, true, kDiscCdR, false}, true, MediumVerdict::Ok},
        {{true, true, kDiscDvdPlusR, false}, true, MediumVerdict::SimulateUnsupported},
        {{true, true, kDiscDvdPlusRw, true}, true, MediumVerdict::SimulateUnsupported},
        {{true, true, kDiscDvdPlusR, false}, false, MediumVerdict::Ok},
        {{true, true, kDiscCdR, true}, false, MediumVerdict::NotEmptyWriteOnce},
        {{true, true, kDiscDvdR, true}, false, MediumVerdict::NotEmptyWriteOnce},
        {{true, true, kDiscDvdPlusR, true}, false, MediumVerdict::NotEmptyWriteOnce},
        {{true, true, kDiscCdRw, true}, true, MediumVerdict::NotEmptyRewritable},
        {{true, true, kDiscDvdRwRestricted, true}, false, MediumVerdict::NotEmptyRewritable},
        {{true, true, kDiscDvdRwSequential, true}, false, MediumVerdict::NotEmptyRewritable},
        {{true, true, kDiscDvdPlusRw, true}, false, MediumVerdict::NotEmptyRewritable},
    };
    for (const auto& c : cases) {
        // Several rows share a disc type, so the printed type alone does not identify a failing
        // row; compare the verdicts as well.
        EXPECT_EQ(CheckMediumState(c.state, c.test), c.verdict) << c.state.discType;
    }
    EXPECT_EQ(MediumVerdictText(MediumVerdict::NotReady),
              "DVD/CD Recorder is not ready, please insert a disc and retry.");
    // Only the warning that data will be lost is pinned here, so the rest of the sentence can
    // change without breaking the test.
    EXPECT_NE(MediumVerdictText(MediumVerdict::NotEmptyRewritable).find("WILL be overwritten"),
              std::string::npos);
    // Ok has no text, so an empty string means there is nothing to show.
    EXPECT_TRUE(MediumVerdictText(MediumVerdict::Ok).empty());
}

// The table speed is limited by the drive's maximum, so DVD+RW at index 2 drops to 1000 on a drive
// that reports 1000. A maximum of 0 is not used as a limit: CD-R at index 1 then gives 1385, where
// a drive reporting 7056 gives 353.
TEST(WriteSpeed, TablesAndTheDrivesMaximum) {
    struct Case {
        int type, index, max, speed;
    } cases[] = {
        {kDiscDvdR, 2, 4155, 4155},      // 5540 is above the maximum
        {kDiscCdR, 4, 7056, kMaxSpeed},  // "Max." stays the drive's maximum
        {kDiscCdR, 1, 7056, 353},
        {kDiscCdRw, 0, 7056, 176},
        {kDiscCdR, 3, 7056, 1400},
        {kDiscCdR, 8, 7056, 1400},  // index taken modulo 5
        {kDiscDvdRwSequential, 3, 22160, 11080},
        {kDiscDvdPlusR, 0, 22160, 3324},
        {kDiscDvdPlusRw, 1, 22160, 3324},
        {kDiscDvdPlusRw, 2, 1000, 1000},
        {kDiscCdR, 1, 0, 1385},  // the speed query failed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteSpeedFor(c.type, c.index, c.max), c.speed) << c.type << "/" << c.index;
    }
}

// The position goes in front, padded to at least four digits, so equal file names from different
// folders stay distinct. Larger numbers are not cut: 12345 keeps its five digits.
TEST(DiscNames, PhotosAreNumberedByPosition) {
    EXPECT_EQ(PhotoDiscName(1, "/a/IMG_0001.JPG"), "0001_IMG_0001.JPG");
    EXPECT_EQ(PhotoDiscName(2, "/b/IMG_0001.JPG"), "0002_IMG_0001.JPG");
    EXPECT_EQ(PhotoDiscName(12345, "/b/x.tar.gz"), "12345_x.tar.gz");
    EXPECT_EQ(PhotoDiscName(7, "/b/noext"), "0007_noext");
}

TEST(DiscNames, JolietRenameAddsTheLocalTime) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // This is the C library's date text with spaces and colons turned into underscores. The day is
    // padded to two places, hence the two underscores before the 1.
    const std::string stamp = "Thu_Jan__1_00_00_00_1970";
    EXPECT_EQ(MakeUniqueJolietName("holiday photo.JPG", 0), "holiday photo_" + stamp + ".JPG");
    // A one-letter name gets a 0 before the stamp, while a version suffix such as ";1" in the next
    // cases stays at the very end.
    EXPECT_EQ(MakeUniqueJolietName("A", 0), "A0_" + stamp);
    EXPECT_EQ(MakeUniqueJolietName("README;1", 0), "README_" + stamp + ";1");
    EXPECT_EQ(MakeUniqueJolietName("LONGFILENAME.JPG;1", 0), "LONGFILENAME_" + stamp + ".JPG;1");
    // The dot is looked for among the last five characters only.
    EXPECT_EQ(MakeUniqueJolietName("archive.backup", 0), "archive.backup_" + stamp);
    // The dot of ".mpeg" is the fifth character from the end and so still counts as the start of
    // an extension. The time is the last second of the day 40 days after 1 January 1970, which is
    // 10 February.
    EXPECT_EQ(MakeUniqueJolietName("clip.mpeg", 86399 + 86400 * 40),
              "clip_Tue_Feb_10_23_59_59_1970.mpeg");
}

// Sector addresses and counts are stored with the high byte first. The builder also returns the
// command length through its last argument, 12 or 10 bytes depending on the command.
TEST(ReadCommands, CommandBlocks) {
    int length = 0;
    auto cdb = BuildReadCommand(ReadCommand::ReadCd, 0x012345, 10, &length);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(cdb[0], 0xBE);
    EXPECT_EQ(cdb[2], 0);
    EXPECT_EQ(cdb[3], 0x01);
    EXPECT_EQ(cdb[4], 0x23);
    EXPECT_EQ(cdb[5], 0x45);
    EXPECT_EQ(cdb[7], 0);
    EXPECT_EQ(cdb[8], 10);
    EXPECT_EQ(cdb[9], 0x10);

    cdb = BuildReadCommand(ReadCommand::Read10, 300, 0x0104, &length);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(cdb[0], 0x28);
    EXPECT_EQ(cdb[4], 0x01);
    // Sector 300 is 0x012C, so it fills the two low address bytes, 4 and 5.
    EXPECT_EQ(cdb[5], 0x2C);
    EXPECT_EQ(cdb[7], 0x01);
    EXPECT_EQ(cdb[8], 0x04);
    EXPECT_EQ(cdb[9], 0);

    cdb = BuildReadCommand(ReadCommand::VendorD4, 1, 2, &length);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(cdb[0], 0xD4);
    EXPECT_EQ(cdb[8], 2);

    cdb = BuildReadCommand(ReadCommand::VendorD8, 1, 0x0203, &length);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(cdb[0], 0xD8);
    // This command has its count end at byte 9, one place later than in the others, so 0x0203
    // lands in bytes 8 and 9.
    EXPECT_EQ(cdb[7], 0);
    EXPECT_EQ(cdb[8], 0x02);
    EXPECT_EQ(cdb[9], 0x03);
}

TEST(DriveManager, SelectionBeyondTheListGivesNoDrive) {
    CDriveManager manager;
    EXPECT_EQ(manager.GetSelectedDrive(), nullptr);
    // The selection is accepted with 1 even though no drive has that index. The lookup afterwards
    // gives null, and reading the table of contents or ejecting then returns 0.
    EXPECT_EQ(manager.SetSelection(5), 1);
    EXPECT_EQ(manager.GetSelectedDrive(), nullptr);
    EXPECT_EQ(manager.ReadToc(*std::make_unique<CdToc>()), 0);
    EXPECT_EQ(manager.Eject(), 0);
}
