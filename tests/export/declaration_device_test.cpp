// The declaration writer where writing fails after the file was opened: a
// full disk (a tiny tmpfs) and a device.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Declaration.h"
#include "scratch_dir.h"
#include "tiny_disk.h"

namespace {

using corvane::test::ScratchDir;
using corvane::test::TinyDisk;

void Fill(CMemFile& body, const std::string& bytes) { body.Write(bytes.data(), bytes.size()); }

// Running out of room while writing leaves no truncated declaration behind,
// for a new file as for one that existed before.
TEST(DeclarationTest, FullDiskLeavesNoPartialFile) {
    TinyDisk disk(16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string records;
    while (records.size() < 64 * 1024)
        records += "3200051140\t00012301\t20060105\t10000.00\t0.17\t1700.00\tx\t0\t\t\n";

    CMemFile body;
    Fill(body, records);
    EXPECT_FALSE(WriteDeclarationFile(disk.File("new.txt").c_str(), DECLARATION_SALES, "20060105", body));
    EXPECT_FALSE(std::filesystem::exists(disk.File("new.txt")));

    ScratchDir::Write(disk.File("old.txt"), "Corvane_XiaoXiang\r\n20050101\r\n");
    EXPECT_FALSE(WriteDeclarationFile(disk.File("old.txt").c_str(), DECLARATION_SALES, "20060105", body));
    EXPECT_FALSE(std::filesystem::exists(disk.File("old.txt")));

    // What fits is written whole.
    CMemFile small;
    Fill(small, records.substr(0, 1024));
    EXPECT_TRUE(WriteDeclarationFile(disk.File("small.txt").c_str(), DECLARATION_SALES, "20060105", small));
}

// A device has no partial file to remove, and is never removed.
TEST(DeclarationTest, WriteErrorOnADeviceAnswersFalse) {
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_FALSE(WriteDeclarationFile("/dev/full", DECLARATION_SALES, "20060101", body));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

}  // namespace
