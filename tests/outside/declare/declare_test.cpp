// corvane-declare, run as a program: it reaches the exports by name.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::BuildDir;
using corvane::test::ProgramRun;
using corvane::test::ScratchDir;
using corvane::test::SourceDir;

// The program is started with only the given arguments and no extra environment.
ProgramRun Declare(std::vector<std::string> args) {
    args.insert(args.begin(), BuildDir() + "/bin/corvane-declare");
    return corvane::test::RunProgram(args);
}

// Each test gets the built export library, the sample lists from the source tree and its own
// scratch directory.
class DeclareTest : public testing::Test {
protected:
    const std::string library_ = BuildDir() + "/export/Corvane.so";
    const std::string samples_ = SourceDir() + "/samples/";
    ScratchDir dir_{"declare"};
};

TEST_F(DeclareTest, CallsEachListExportByName) {
    const std::string out = dir_.File("sales.txt");
    // The arguments are the library, the export name, the declaration file, the list file and a
    // 32-bit integer. An export answer of 1 is reported on one line and gives exit status 0, and
    // the declaration must match the fixture byte for byte.
    ProgramRun run = Declare({library_, "ChangXiaoTaxFile", out, samples_ + "sales-list.txt", "0"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.Both(), "ChangXiaoTaxFile answered 1\n");
    EXPECT_EQ(ScratchDir::Read(out),
              ScratchDir::Read(SourceDir() + "/tests/export/fixtures/sales-declaration.txt"));

    const std::string purchase = dir_.File("purchase.txt");
    // A negative integer is accepted as the last argument.
    run = Declare({library_, "ChangJinTaxFile", purchase, samples_ + "purchase-list.txt", "-1"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(ScratchDir::Read(purchase),
              ScratchDir::Read(SourceDir() + "/tests/export/fixtures/purchase-declaration.txt"));
}

// "-" as the declaration file: the declaration alone on standard output, the
// answer on stderr, and no scratch file left behind.
TEST_F(DeclareTest, ADashWritesTheDeclarationToStandardOutput) {
    const std::string scratch = dir_.File("tmp");
    std::filesystem::create_directory(scratch);
    // TMPDIR points at an empty directory, so any scratch file the program made there and left
    // behind would make is_empty fail.
    ProgramRun run = corvane::test::RunProgram({BuildDir() + "/bin/corvane-declare", library_,
                                                "ChangXiaoTaxFile", "-", samples_ + "sales-list.txt", "0"},
                                               {{"TMPDIR", scratch}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ScratchDir::Read(SourceDir() + "/tests/export/fixtures/sales-declaration.txt"));
    EXPECT_EQ(run.err, "ChangXiaoTaxFile answered 1\n");
    EXPECT_TRUE(std::filesystem::is_empty(scratch));

    run = corvane::test::RunProgram({BuildDir() + "/bin/corvane-declare", library_, "ChangXiaoTaxFile", "-",
                                     dir_.File("missing.txt"), "0"},
                                    {{"TMPDIR", scratch}});
    // A missing list file gives status 1, and nothing may reach standard output, not even part of
    // a declaration.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(scratch));

    // Standard output that cannot be written is a failure, said so.
    run = corvane::test::RunProgram({"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh",
                                     BuildDir() + "/bin/corvane-declare", library_, "ChangXiaoTaxFile", "-",
                                     samples_ + "sales-list.txt", "0"});
    // "sh" fills $0, so "$@" is exactly the program and its arguments. /dev/full makes every write
    // to standard output fail.
    EXPECT_EQ(run.status, 1) << run.Both();
    EXPECT_NE(run.err.find("corvane-declare: cannot write to standard output"), std::string::npos) << run.err;
}

TEST_F(DeclareTest, ExitStatusOneWhenTheExportAnswersZero) {
    // The list file does not exist, so the export answers 0. The answer line is still printed, and
    // the exit status becomes 1.
    ProgramRun run =
        Declare({library_, "ChangXiaoTaxFile", dir_.File("out.txt"), dir_.File("missing.txt"), "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Both(), "ChangXiaoTaxFile answered 0\n");
}

TEST_F(DeclareTest, UsageErrorsExitTwo) {
    const std::string list = samples_ + "sales-list.txt";
    const std::string out = dir_.File("out.txt");
    // Every case must exit 2 with the program's name leading stderr. 4294967296 is 2^32, one past
    // what 32 bits hold.
    const std::vector<std::string> cases[] = {
        {},                                                       // nothing
        {library_},                                               // no export
        {library_, "NoSuchExport", out, list, "0"},               // unknown export
        {library_, "ChangXiaoTaxFile", out, list},                // an argument short
        {library_, "ChangXiaoTaxFile", out, list, "0", "1"},      // one too many
        {library_, "ChangXiaoTaxFile", out, list, "zero"},        // not an integer
        {library_, "ChangXiaoTaxFile", out, list, "4294967296"},  // beyond 32 bits
        {"--out", library_, "ChangXiaoTaxFile", out, list, "0"},  // no such option
    };
    for (const std::vector<std::string>& args : cases) {
        const std::string shown = testing::PrintToString(args);
        ProgramRun run = Declare(args);
        EXPECT_EQ(run.status, 2) << shown << "\n" << run.Both();
        EXPECT_EQ(run.err.rfind("corvane-declare: ", 0), 0u) << shown << "\n" << run.err;
    }
    // No usage error may create the declaration file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DeclareTest, ALibraryThatCannotServeHasItsOwnStatusAndReason) {
    const std::string list = samples_ + "sales-list.txt";
    const std::string out = dir_.File("out.txt");
    // Not there: the loader's own reason is shown.
    const std::string missing = dir_.File("missing.so");
    // A library that cannot be loaded gives status 3, with the loader's text after "cannot load
    // PATH: ". A text file fails with "invalid ELF header".
    ProgramRun run = Declare({missing, "ChangXiaoTaxFile", out, list, "0"});
    EXPECT_EQ(run.status, 3) << run.Both();
    EXPECT_EQ(run.err.rfind("corvane-declare: cannot load " + missing + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    // Not a library at all.
    run = Declare({list, "ChangXiaoTaxFile", out, list, "0"});
    EXPECT_EQ(run.status, 3) << run.Both();
    EXPECT_NE(run.err.find("invalid ELF header"), std::string::npos) << run.err;
    // A library without the export.
    const std::string probe = BuildDir() + "/tests/afx_probe_module.so";
    run = Declare({probe, "ChangXiaoTaxFile", out, list, "0"});
    // A library that loads but lacks the export gives status 4 and a fixed message, and the output
    // file is still never created.
    EXPECT_EQ(run.status, 4) << run.Both();
    EXPECT_EQ(run.err, "corvane-declare: " + probe + " has no export ChangXiaoTaxFile\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DeclareTest, HelpNamesEveryExport) {
    ProgramRun run = Declare({"--help"});
    EXPECT_EQ(run.status, 0);
    // Both streams are searched, so the names may appear on either one.
    for (const char* name : {"ChangXiaoTaxFile", "ChangJinTaxFile", "ChangXiaoTaxDb", "usage:"}) {
        EXPECT_NE(run.Both().find(name), std::string::npos) << name;
    }
}

}  // namespace
