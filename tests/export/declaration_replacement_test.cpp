// A declaration replaces the previous one whole or not at all: all three
// exports, run through the declaration client, interrupted while writing
// (killed, or out of room), leave the previous declaration as it was and
// nothing that could be taken for a declaration. ChangXiaoTaxDb's scratch
// files are never followed through links, and calls that share a directory
// take turns.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "limited_run.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::AtFileSizeLimit;
using corvane::test::BuildDir;
using corvane::test::ChildEnd;
using corvane::test::RunLimited;
using corvane::test::ScratchDir;

const std::string kPrevious = "Corvane_XiaoXiang\r\n20050101\r\nprevious\t\t\r\n";

// The names in a directory, but the ones given.
std::set<std::string> OtherNames(const fs::path& dir, const std::set<std::string>& known) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (known.count(name) == 0) names.insert(name);
    }
    return names;
}

class DeclarationReplacement : public testing::Test {
protected:
    void SetUp() override {
        // Without a display the date dialog is not shown and the range given stands.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
        setenv("CORVANE_TEST_TABINI_TEXT", text_.c_str(), 1);
        unsetenv("CORVANE_TEST_TABINI_RESULT");
        unsetenv("CORVANE_TEST_TABINI_LOG");
        unsetenv("CORVANE_TEST_TABINI_DELAY");
        fs::create_directory(dir_.path() / "decl");
        // 8000 invoices in the list, more than one piece of the reader, so
        // that several threads build and write; 2000 in the comma text,
        // which is written within 60 KiB. The declarations are about 70 to
        // 560 KiB.
        std::string list, comma;
        for (int i = 0; i < 8000; ++i)
            list += "1 3200051140 00012301 20060105 310101123456789 x 10000.00 1700.00 11700.00\r\n";
        for (int i = 0; i < 2000; ++i) comma += "a,1,2006-1-5,b,1,1,1,0\n";
        ScratchDir::Write(list_, list);
        ScratchDir::Write(text_, comma);
        ScratchDir::Write(db_, "tax-card database");
    }

    std::vector<std::string> Declare(const std::string& exportName) const {
        std::vector<std::string> argv = {BuildDir() + "/bin/corvane-declare",
                                         BuildDir() + "/export/Corvane.so", exportName, out_};
        if (exportName == "ChangXiaoTaxDb") {
            argv.insert(argv.end(), {db_, "20060101", "20061231"});
        } else {
            argv.insert(argv.end(), {list_, "0"});
        }
        return argv;
    }

    ScratchDir dir_{"replace"};
    std::string list_ = dir_.File("list.txt");
    std::string text_ = dir_.File("comma.txt");
    std::string db_ = dir_.File("tax.db");
    std::string out_ = dir_.File("decl/out.txt");
};

TEST_F(DeclarationReplacement, AnInterruptedExportLeavesThePreviousDeclaration) {
    const std::set<std::string> scratch = {"out.txt", "cv.db", "cv.txt"};
    for (const char* exportName : {"ChangXiaoTaxFile", "ChangJinTaxFile", "ChangXiaoTaxDb"}) {
        SCOPED_TRACE(exportName);
        // Out of room: the export answers 0; the previous declaration stays
        // and no new file is left (ChangXiaoTaxDb leaves its scratch files).
        ScratchDir::Write(out_, kPrevious);
        ChildEnd end = RunLimited(Declare(exportName), AtFileSizeLimit::kWriteFails, 60 * 1024);
        EXPECT_TRUE(end.exited && end.exitStatus == 1) << end.exitStatus << " " << end.signal;
        EXPECT_EQ(ScratchDir::Read(out_), kPrevious);
        EXPECT_EQ(OtherNames(dir_.path() / "decl", scratch), std::set<std::string>{});

        // Killed while writing: the previous declaration stays, and what was
        // written lies under a temporary name, never one of a declaration.
        end = RunLimited(Declare(exportName), AtFileSizeLimit::kKilled, 60 * 1024);
        EXPECT_EQ(end.signal, SIGXFSZ);
        EXPECT_EQ(ScratchDir::Read(out_), kPrevious);
        for (const std::string& name : OtherNames(dir_.path() / "decl", scratch)) {
            EXPECT_EQ(name.substr(0, 3), "cvd") << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".TMP") << name;
            fs::remove(dir_.path() / "decl" / name);
        }

        // With room, the complete declaration replaces the previous one.
        end = RunLimited(Declare(exportName), AtFileSizeLimit::kNoLimit);
        EXPECT_TRUE(end.exited && end.exitStatus == 0);
        EXPECT_EQ(ScratchDir::Read(out_).substr(0, 8), "Corvane_");
        EXPECT_GT(fs::file_size(out_), 60u * 1024);
        EXPECT_EQ(OtherNames(dir_.path() / "decl", {"out.txt"}), std::set<std::string>{});
    }
}

// A link or another file under a scratch name is removed as a name, never
// followed: what a link led to keeps its content. A directory there makes
// the call fail cleanly.
TEST_F(DeclarationReplacement, ScratchNamesAreNeverFollowed) {
    const std::string victim = dir_.File("victim");
    ScratchDir::Write(victim, "precious");
    fs::create_symlink(victim, dir_.File("decl/cv.db"));
    fs::create_symlink(victim, dir_.File("decl/cv.txt"));
    ChildEnd end = RunLimited(Declare("ChangXiaoTaxDb"), AtFileSizeLimit::kNoLimit);
    EXPECT_TRUE(end.exited && end.exitStatus == 0);
    EXPECT_EQ(ScratchDir::Read(victim), "precious");
    EXPECT_EQ(OtherNames(dir_.path() / "decl", {"out.txt"}), std::set<std::string>{});

    fs::create_directory(dir_.File("decl/cv.db"));
    end = RunLimited(Declare("ChangXiaoTaxDb"), AtFileSizeLimit::kNoLimit);
    EXPECT_TRUE(end.exited && end.exitStatus == 1);
    EXPECT_TRUE(fs::is_directory(dir_.File("decl/cv.db")));
}

// Calls whose declarations share a directory share the scratch files: they
// take turns, so each declaration holds its own database's invoices, also
// when half of them name the directory through a link.
TEST_F(DeclarationReplacement, ConcurrentCallsInOneDirectoryKeepTheirOwnData) {
    setenv("CORVANE_TEST_TABINI_TEXT", "@db", 1);  // each database is its own comma text
    setenv("CORVANE_TEST_TABINI_DELAY", "30", 1);
    fs::create_directory_symlink(dir_.File("decl"), dir_.File("decl-link"));
    constexpr int kRuns = 4;
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
        std::string comma;
        for (int i = 0; i < 20; ++i) comma += "run" + std::to_string(run) + ",1,2006-1-5,b,1,1,1,0\n";
        const std::string db = dir_.File("tax" + std::to_string(run) + ".db");
        ScratchDir::Write(db, comma);
        children.push_back(corvane::test::StartLimited(
            {BuildDir() + "/bin/corvane-declare", BuildDir() + "/export/Corvane.so", "ChangXiaoTaxDb",
             dir_.File((run % 2 == 0 ? "decl/out" : "decl-link/out") + std::to_string(run) + ".txt"), db,
             "20060101", "20061231"},
            AtFileSizeLimit::kNoLimit));
    }
    for (int run = 0; run < kRuns; ++run) {
        ChildEnd end = corvane::test::WaitLimited(children[static_cast<std::size_t>(run)]);
        EXPECT_TRUE(end.exited && end.exitStatus == 0) << run;
        const std::string declaration =
            ScratchDir::Read(dir_.File("decl/out" + std::to_string(run) + ".txt"));
        std::size_t own = 0, records = 0;
        for (std::size_t at = declaration.find("\t00000001\t"); at != std::string::npos;
             at = declaration.find("\t00000001\t", at + 1)) {
            ++records;
        }
        for (std::size_t at = declaration.find("run" + std::to_string(run) + "\t"); at != std::string::npos;
             at = declaration.find("run" + std::to_string(run) + "\t", at + 1)) {
            ++own;
        }
        EXPECT_EQ(records, 20u) << run;
        EXPECT_EQ(own, 20u) << run;
    }
    EXPECT_FALSE(fs::exists(dir_.File("decl/cv.db")));
    EXPECT_FALSE(fs::exists(dir_.File("decl/cv.txt")));
}

// The declaration goes to its file as it is built: a list of 24 MiB, whose
// declaration is about as large, takes no more memory than a list of one
// line, and gives every record.
TEST_F(DeclarationReplacement, LongListsKeepMemoryBounded) {
    const std::string row = "1 3200051140 00012301 20060105 310101123456789 x 10000.00 1700.00 11700.00\r\n";
    ScratchDir::Write(list_, row);
    ChildEnd small = RunLimited(Declare("ChangXiaoTaxFile"), AtFileSizeLimit::kNoLimit);
    ASSERT_TRUE(small.exited && small.exitStatus == 0);

    const std::size_t kRows = (24u << 20) / row.size() / 1000 * 1000;
    {
        // Written a piece at a time: the conversion's process starts as a
        // copy of this one, whose memory would count as its own.
        std::string piece;
        for (int i = 0; i < 1000; ++i) piece += row;
        std::ofstream out(list_, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < kRows / 1000; ++i) out << piece;
    }
    ChildEnd large = RunLimited(Declare("ChangXiaoTaxFile"), AtFileSizeLimit::kNoLimit);
    ASSERT_TRUE(large.exited && large.exitStatus == 0);

    const std::string record =
        "3200051140\t00012301\t20060105\t10000.00\t0.17\t1700.00\t310101123456789\t0\t\t\r\n";
    std::string expected = "Corvane_XiaoXiang\r\n20060101\r\n";
    expected.reserve(expected.size() + kRows * record.size());
    for (std::size_t i = 0; i < kRows; ++i) expected += record;
    EXPECT_TRUE(ScratchDir::Read(out_) == expected);  // not printed: megabytes
    EXPECT_LT(large.peakKiB, small.peakKiB + 8 * 1024) << "small list: " << small.peakKiB << " KiB";
    std::printf("peak memory: %ld KiB for a one-line list, %ld KiB for %zu MiB of rows\n", small.peakKiB,
                large.peakKiB, (kRows * row.size()) >> 20);
}

// Only a line's nine tokens matter, so a line of any length (here 40 MiB of
// NUL bytes, then 16 MiB of blanks before the tokens) is read in bounded
// memory; the comma text's lines likewise.
TEST_F(DeclarationReplacement, EndlessLinesKeepMemoryBounded) {
    const std::string nine = "1 3200051140 00012301 20060105 310101123456789 x 10000.00 1700.00 11700.00";
    ScratchDir::Write(list_, nine + "\n");
    ChildEnd small = RunLimited(Declare("ChangXiaoTaxFile"), AtFileSizeLimit::kNoLimit);
    ASSERT_TRUE(small.exited && small.exitStatus == 0);

    ScratchDir::Write(list_, "");
    fs::resize_file(list_, 40 << 20);  // a first line of NUL bytes, sparse on disk
    {
        std::ofstream out(list_, std::ios::binary | std::ios::app);
        out << "\n" << std::string(16 << 20, ' ') << nine << "\r\n" << nine;
    }
    ChildEnd large = RunLimited(Declare("ChangXiaoTaxFile"), AtFileSizeLimit::kNoLimit);
    ASSERT_TRUE(large.exited && large.exitStatus == 0);
    const std::string record =
        "3200051140\t00012301\t20060105\t10000.00\t0.17\t1700.00\t310101123456789\t0\t\t\r\n";
    EXPECT_EQ(ScratchDir::Read(out_), "Corvane_XiaoXiang\r\n20060101\r\n" + record + record);
    EXPECT_LT(large.peakKiB, small.peakKiB + 24 * 1024) << "small list: " << small.peakKiB << " KiB";
    std::printf("peak memory: %ld KiB for a one-line list, %ld KiB for 56 MiB of lines\n", small.peakKiB,
                large.peakKiB);

    ScratchDir::Write(text_,
                      "a,1,2006-1-5," + std::string(8 << 20, ' ') + "b,1,1,1,0\nc,2,2006-1-6,d,1,1,1,-1");
    ChildEnd db = RunLimited(Declare("ChangXiaoTaxDb"), AtFileSizeLimit::kNoLimit);
    ASSERT_TRUE(db.exited && db.exitStatus == 0);
    EXPECT_EQ(ScratchDir::Read(out_),
              "Corvane_XiaoXiang\r\n20060101\r\n"
              "a\t00000001\t20060105\t1\t1\t1\tb\t0\t\t\r\n"
              "c\t00000002\t20060106\t1\t1\t1\td\t1\t\t\r\n");
}

}  // namespace
