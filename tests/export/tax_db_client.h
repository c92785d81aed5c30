// The declaration client running ChangXiaoTaxDb in a process of its own, for
// the tests of that export through the client.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace corvane::test {

class TaxDbClientTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "decl");
        ScratchDir::Write(db_, "tax-card database");
        ScratchDir::Write(text_, "A,1,2006-01-31,x,1,1,1,0\nB,2,2006-02-01,x,1,1,1,-1\n");
    }

    // Where the stand-in Tabini with RdFile is.
    static std::string TabiniDirectory() {
#if defined(_WIN32)
        return BuildDir() + "/tests";
#else
        return BuildDir() + "/tests/tabini";
#endif
    }

    // corvane-declare ChangXiaoTaxDb out db 20060201 20060228, with the
    // library search path given, RdFile's answer (nullptr: 0), no display.
    ProgramRun Declare(const std::string& libraryPath, const std::string& db,
                       const char* rdFileResult) const {
#if defined(_WIN32)
        const std::string client = BuildDir() + "/bin/corvane-declare.exe";
        const std::string library = BuildDir() + "/export/Corvane.dll";
        const char* pathVariable = "PATH";
#else
        const std::string client = BuildDir() + "/bin/corvane-declare";
        const std::string library = BuildDir() + "/export/Corvane.so";
        const char* pathVariable = "LD_LIBRARY_PATH";
#endif
        EnvironmentChanges changes = {{pathVariable, libraryPath},
                                      {"CORVANE_TEST_TABINI_TEXT", text_},
                                      {"CORVANE_TEST_TABINI_LOG", std::nullopt},
                                      {"CORVANE_TEST_TABINI_RESULT", std::nullopt},
                                      {"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"QT_QPA_PLATFORM", std::nullopt}};
        if (rdFileResult != nullptr) changes["CORVANE_TEST_TABINI_RESULT"] = rdFileResult;
        return RunProgram({client, library, "ChangXiaoTaxDb", out_, db, "20060201", "20060228"}, changes);
    }

    // A file in the declaration's directory, as the export names it.
    std::string Scratch(const char* name) const { return dir_.File("decl") + kPathSeparator + name; }

    ScratchDir dir_{"taxdb-client"};
    std::string db_ = dir_.File("tax.db");
    std::string text_ = dir_.File("comma.txt");
    std::string out_ = Scratch("out.txt");
};

}  // namespace corvane::test
