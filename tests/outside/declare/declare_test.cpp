// corvane-declare, run as a program: it reaches the exports by name.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::BuildDir;
using corvane::test::ScratchDir;
using corvane::test::SourceDir;

struct ProgramRun {
    int status;
    std::string output;  // standard output and error
};

ProgramRun Declare(const std::string& args) {
    std::string command = BuildDir() + "/bin/corvane-declare " + args + " 2>&1";
    ProgramRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DeclareTest : public testing::Test {
protected:
    const std::string library_ = BuildDir() + "/export/Corvane.so";
    const std::string samples_ = SourceDir() + "/samples/";
    ScratchDir dir_{"declare"};
};

TEST_F(DeclareTest, CallsEachListExportByName) {
    const std::string out = dir_.File("sales.txt");
    ProgramRun run = Declare(library_ + " ChangXiaoTaxFile " + out + " " + samples_ + "sales-list.txt 0");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "ChangXiaoTaxFile answered 1\n");
    EXPECT_EQ(ScratchDir::Read(out),
              ScratchDir::Read(SourceDir() + "/tests/export/fixtures/sales-declaration.txt"));

    const std::string purchase = dir_.File("purchase.txt");
    run = Declare(library_ + " ChangJinTaxFile " + purchase + " " + samples_ + "purchase-list.txt -1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ScratchDir::Read(purchase),
              ScratchDir::Read(SourceDir() + "/tests/export/fixtures/purchase-declaration.txt"));
}

TEST_F(DeclareTest, ExitStatusOneWhenTheExportAnswersZero) {
    ProgramRun run = Declare(library_ + " ChangXiaoTaxFile " + dir_.File("out.txt") + " " +
                             dir_.File("missing.txt") + " 0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "ChangXiaoTaxFile answered 0\n");
}

TEST_F(DeclareTest, UsageErrorsAndMissingExportsExitTwo) {
    const std::string list = samples_ + "sales-list.txt";
    const std::string out = dir_.File("out.txt");
    const std::string cases[] = {
        "",                                                            // nothing
        library_,                                                      // no export
        library_ + " NoSuchExport " + out + " " + list + " 0",         // unknown export
        library_ + " ChangXiaoTaxFile " + out + " " + list,            // an argument short
        library_ + " ChangXiaoTaxFile " + out + " " + list + " 0 1",   // one too many
        library_ + " ChangXiaoTaxFile " + out + " " + list + " zero",  // not an integer
        library_ + " ChangXiaoTaxFile " + out + " " + list + " 4294967296",
        dir_.File("missing.so") + " ChangXiaoTaxFile " + out + " " + list + " 0",  // no library
        // a library without the export
        BuildDir() + "/tests/afx_probe_module.so ChangXiaoTaxFile " + out + " " + list + " 0",
    };
    for (const std::string& args : cases) {
        ProgramRun run = Declare(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.output;
        EXPECT_FALSE(run.output.empty()) << args;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DeclareTest, HelpNamesEveryExport) {
    ProgramRun run = Declare("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* name : {"ChangXiaoTaxFile", "ChangJinTaxFile", "ChangXiaoTaxDb", "usage:"}) {
        EXPECT_NE(run.output.find(name), std::string::npos) << name;
    }
}

}  // namespace
