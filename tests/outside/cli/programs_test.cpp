// Every corvane program follows the one convention: --help and --version
// answer 0 on stdout, a usage error answers 2 with the program's name on
// stderr, and each --help carries the table of exit statuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "program_run.h"
#include "test_env.h"

namespace {

using corvane::test::ProgramRun;

const char* const kPrograms[] = {"corvane-ledger", "corvane-regsvr", "corvane-declare",
                                 "corvane-taxcard-list"};

ProgramRun RunNamed(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), corvane::test::BuildDir() + "/bin/" + program);
    // Nothing a program could reach by accident: no registry, no ledger, no book.
    return corvane::test::RunProgram(args, {{"CORVANE_REGISTRY", "/nonexistent/registry"},
                                            {"CORVANE_LEDGER", "/nonexistent/ledger.db"},
                                            {"CORVANE_TAXCARD_DB", "/nonexistent/taxcard.db"}});
}

TEST(Programs, HelpVersionAndUsageErrorsAreAlike) {
    for (const std::string program : kPrograms) {
        SCOPED_TRACE(program);
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun run = RunNamed(program, {help});
            EXPECT_EQ(run.status, 0) << run.Both();
            EXPECT_EQ(run.out.rfind("usage: " + program + " ", 0), 0u) << run.out;
            EXPECT_NE(run.out.find(corvane::cli::ExitStatusText()), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        }
        for (const char* version : {"--version", "--vers"}) {  // an abbreviation does as well
            const ProgramRun run = RunNamed(program, {version});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, program + " (Corvane) " CORVANE_VERSION "\n");
        }
        ProgramRun run;

        for (const std::vector<std::string>& mistake :
             {std::vector<std::string>{"--no-such-option"}, std::vector<std::string>{"-Z", "x"},
              std::vector<std::string>{"--version=2"}}) {
            run = RunNamed(program, mistake);
            EXPECT_EQ(run.status, 2) << testing::PrintToString(mistake) << run.Both();
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind(program + ": ", 0), 0u) << run.err;
        }

        // What could not be written to standard output is a failure, said so.
        run = corvane::test::RunProgram({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full",
                                         corvane::test::BuildDir() + "/bin/" + program});
        EXPECT_EQ(run.status, 1) << run.Both();
        EXPECT_EQ(run.err, program + ": cannot write to standard output: No space left on device\n");
    }
}

}  // namespace
