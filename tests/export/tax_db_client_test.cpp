// ChangXiaoTaxDb through the declaration client, in a process of its own
// with its environment edited: the stand-in Tabini found on the library
// search path (LD_LIBRARY_PATH on Linux, PATH on Windows), missing, or
// without RdFile. Each failure comes before the date dialog would show.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"
#include "scratch_dir.h"
#include "test_env.h"
#include "tax_db_client.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::BuildDir;
using corvane::test::TaxDbClientTest;

TEST_F(TaxDbClientTest, FailuresBeforeTheDialogAnswerZeroAndLeaveTheScratchFilesOfTheirStep) {
    struct Case {
        const char* name;
        std::string libraryPath;
        const char* result;
        bool dbMissing;
        bool dbLeft;
        bool txtLeft;
    } cases[] = {
        {"Tabini.dll not found", dir_.File("decl"), nullptr, false, true, false},
        {"Tabini.dll without RdFile", BuildDir() + "/tests/tabini-without-rdfile", nullptr, false, true,
         false},
        {"RdFile answers 1", TabiniDirectory(), "1", false, true, true},
        {"database file missing", TabiniDirectory(), nullptr, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Scratch("cv.db"));
        fs::remove(Scratch("cv.txt"));
        const corvane::test::ProgramRun run =
            Declare(c.libraryPath, c.dbMissing ? db_ + ".missing" : db_, c.result);
        EXPECT_EQ(run.status, 1) << run.Both();
        EXPECT_EQ(fs::exists(Scratch("cv.db")), c.dbLeft);
        EXPECT_EQ(fs::exists(Scratch("cv.txt")), c.txtLeft);
        EXPECT_FALSE(fs::exists(out_));
    }
}

}  // namespace
