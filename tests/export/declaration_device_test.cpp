// The declaration writer where writing fails after the file was opened: a
// full disk (a tiny tmpfs), a device, and a link under its name.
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

// Running out of room while writing leaves no truncated declaration behind:
// a new one is not created, a previous one keeps its content, and no
// temporary file stays.
TEST(DeclarationTest, FullDiskKeepsThePreviousDeclaration) {
    TinyDisk disk(16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string records;
    while (records.size() < 64 * 1024)
        records += "3200051140\t00012301\t20060105\t10000.00\t0.17\t1700.00\tx\t0\t\t\n";

    CMemFile body;
    Fill(body, records);
    EXPECT_FALSE(WriteDeclarationFile(disk.File("new.txt").c_str(), DECLARATION_SALES, "20060105", body));
    EXPECT_FALSE(std::filesystem::exists(disk.File("new.txt")));

    const std::string previous = "Corvane_XiaoXiang\r\n20050101\r\n";
    ScratchDir::Write(disk.File("old.txt"), previous);
    EXPECT_FALSE(WriteDeclarationFile(disk.File("old.txt").c_str(), DECLARATION_SALES, "20060105", body));
    EXPECT_EQ(ScratchDir::Read(disk.File("old.txt")), previous);
    int nFiles = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(disk.File("old.txt")).parent_path()))
        nFiles += entry.path().filename() == "old.txt" ? 1 : 100;
    EXPECT_EQ(nFiles, 1);

    // What fits replaces it whole.
    CMemFile small;
    Fill(small, records.substr(0, 1024));
    EXPECT_TRUE(WriteDeclarationFile(disk.File("old.txt").c_str(), DECLARATION_SALES, "20060105", small));
    const std::string written = ScratchDir::Read(disk.File("old.txt"));
    EXPECT_EQ(written.substr(0, 29), "Corvane_XiaoXiang\r\n20060101\r\n");
    EXPECT_GT(written.size(), 29u + 1024);
}

// A link under the declaration's name is replaced by the declaration; the
// file it led to is never written.
TEST(DeclarationTest, ALinkUnderTheNameIsReplacedNotFollowed) {
    ScratchDir dir("decl-link");
    ScratchDir::Write(dir.File("victim"), "precious");
    std::filesystem::create_symlink(dir.File("victim"), dir.File("out.txt"));
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_TRUE(WriteDeclarationFile(dir.File("out.txt").c_str(), DECLARATION_SALES, "20060101", body));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("out.txt")));
    EXPECT_EQ(ScratchDir::Read(dir.File("out.txt")), "Corvane_XiaoXiang\r\n20060101\r\nx\r\n");
    EXPECT_EQ(ScratchDir::Read(dir.File("victim")), "precious");
}

// A device has no partial file to remove, and is never removed.
TEST(DeclarationTest, WriteErrorOnADeviceAnswersFalse) {
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_FALSE(WriteDeclarationFile("/dev/full", DECLARATION_SALES, "20060101", body));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

}  // namespace
