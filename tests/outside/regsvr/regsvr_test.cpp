// corvane-regsvr registering and unregistering the layer's example server in
// a private registry, and its answers when something is wrong.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::ScratchDir;

struct Outcome {
    int status;
    std::string output;
};

class RegsvrTest : public ::testing::Test {
protected:
    RegsvrTest() : scratch_("regsvr"), registry_(scratch_.File("registry")) {
        ::setenv("CORVANE_REGISTRY", registry_.c_str(), 1);
    }

    static Outcome Regsvr(const std::string& arguments) {
        std::string command = "'" + corvane::test::BuildDir() + "/bin/corvane-regsvr' " + arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        Outcome run{-1, {}};
        if (!pipe) return run;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
        int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    std::string Registry() const { return ScratchDir::Read(registry_); }

    ScratchDir scratch_;
    std::string registry_;
    const std::string server_ = CORVANE_EXAMPLE_SERVER;
};

TEST_F(RegsvrTest, RegistersAndUnregistersTheServer) {
    Outcome registered = Regsvr("'" + server_ + "'");
    ASSERT_EQ(0, registered.status) << registered.output;
    EXPECT_EQ("DllRegisterServer in " + server_ + " succeeded.\n", registered.output);
    EXPECT_NE(std::string::npos, Registry().find("[CorvaneExample.clsExampleAccount\\CLSID]"));
    EXPECT_NE(std::string::npos, Registry().find("\"ThreadingModel\"=\"Apartment\""));

    Outcome unregistered = Regsvr("/u '" + server_ + "'");
    ASSERT_EQ(0, unregistered.status) << unregistered.output;
    EXPECT_EQ("DllUnregisterServer in " + server_ + " succeeded.\n", unregistered.output);
    EXPECT_EQ(std::string::npos, Registry().find('{')) << Registry();
}

TEST_F(RegsvrTest, AnswersEachFailureWithItsStatus) {
    EXPECT_EQ(1, Regsvr("").status);
    EXPECT_EQ(1, Regsvr("a b").status);
    Outcome help = Regsvr("--help");
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.output.find("usage: corvane-regsvr [/u] SERVER")) << help.output;
    Outcome missing = Regsvr("'" + scratch_.File("Missing.so") + "'");
    EXPECT_EQ(3, missing.status);
    EXPECT_NE(std::string::npos, missing.output.find("failed to load"));
    Outcome noEntry = Regsvr("'" + corvane::test::BuildDir() + "/lib/libcorvane_ole.so'");
    EXPECT_EQ(4, noEntry.status);
    EXPECT_NE(std::string::npos, noEntry.output.find("DllRegisterServer was not found"));

    const std::string corrupt = "CORVANE REGISTRY 1\ngarbage\n";
    ScratchDir::Write(registry_, corrupt);
    Outcome failed = Regsvr("'" + server_ + "'");
    EXPECT_EQ(5, failed.status);
    EXPECT_NE(std::string::npos, failed.output.find("0x80040200")) << failed.output;  // SELFREG_E_TYPELIB
    EXPECT_NE(std::string::npos, failed.output.find("registry file is corrupt")) << failed.output;
    EXPECT_EQ(corrupt, Registry());
}

}  // namespace
