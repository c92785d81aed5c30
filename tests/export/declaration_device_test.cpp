// The declaration writer where writing fails after the file was opened: a
// full disk (a tiny tmpfs), a device; and what lies under the declaration's
// name: a link, a pipe, a device.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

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

// The declaration's name is the caller's: a link under it stays, and the
// file it leads to (in another directory, through a second link) is
// replaced there, with no temporary file left in either directory.
TEST(DeclarationTest, ALinkUnderTheNameStaysAndItsTargetIsReplaced) {
    ScratchDir dir("decl-link");
    std::filesystem::create_directory(dir.File("elsewhere"));
    ScratchDir::Write(dir.File("elsewhere/last-month.txt"), "last month");
    std::filesystem::create_symlink("elsewhere/last-month.txt", dir.File("middle"));
    std::filesystem::create_symlink(dir.File("middle"), dir.File("out.txt"));
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_TRUE(WriteDeclarationFile(dir.File("out.txt").c_str(), DECLARATION_SALES, "20060101", body));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("middle")));
    EXPECT_EQ(ScratchDir::Read(dir.File("elsewhere/last-month.txt")),
              "Corvane_XiaoXiang\r\n20060101\r\nx\r\n");
    int entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 4);  // elsewhere, last-month.txt, middle, out.txt
}

// A pipe or a character device under the name (as /dev/stdout leads to
// one) is written straight into and stays what it was.
TEST(DeclarationTest, APipeOrADeviceIsWrittenInto) {
    ScratchDir dir("decl-pipe");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ScratchDir::Read(dir.File("fifo")); });
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_TRUE(WriteDeclarationFile(dir.File("fifo").c_str(), DECLARATION_SALES, "20060101", body));
    reader.join();
    EXPECT_EQ(received, "Corvane_XiaoXiang\r\n20060101\r\nx\r\n");
    struct stat info {};
    ASSERT_EQ(::lstat(dir.File("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    std::filesystem::create_symlink("/dev/null", dir.File("null"));
    EXPECT_TRUE(WriteDeclarationFile(dir.File("null").c_str(), DECLARATION_SALES, "20060101", body));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("null")));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A device has no partial file to remove, and is never removed.
TEST(DeclarationTest, WriteErrorOnADeviceAnswersFalse) {
    CMemFile body;
    Fill(body, "x\n");
    EXPECT_FALSE(WriteDeclarationFile("/dev/full", DECLARATION_SALES, "20060101", body));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

}  // namespace
