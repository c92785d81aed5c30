// corvane-regsvr registering and unregistering the layer's example server in
// a private registry, and its answers when something is wrong.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::ProgramRun;
using corvane::test::ScratchDir;

class RegsvrTest : public ::testing::Test {
protected:
    RegsvrTest() : scratch_("regsvr"), registry_(scratch_.File("registry")) {
        ::setenv("CORVANE_REGISTRY", registry_.c_str(), 1);
    }

    static ProgramRun Regsvr(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), corvane::test::BuildDir() + "/bin/corvane-regsvr");
        return corvane::test::RunProgram(arguments);
    }
    std::string Registry() const { return ScratchDir::Read(registry_); }

    ScratchDir scratch_;
    std::string registry_;
    const std::string server_ = CORVANE_EXAMPLE_SERVER;
};

TEST_F(RegsvrTest, RegistersAndUnregistersTheServer) {
    ProgramRun registered = Regsvr({server_});
    ASSERT_EQ(0, registered.status) << registered.Both();
    EXPECT_EQ("DllRegisterServer in " + server_ + " succeeded.\n", registered.Both());
    EXPECT_NE(std::string::npos, Registry().find("[CorvaneExample.clsExampleAccount\\CLSID]"));
    EXPECT_NE(std::string::npos, Registry().find("\"ThreadingModel\"=\"Apartment\""));

    ProgramRun unregistered = Regsvr({"/u", server_});
    ASSERT_EQ(0, unregistered.status) << unregistered.Both();
    EXPECT_EQ("DllUnregisterServer in " + server_ + " succeeded.\n", unregistered.Both());
    EXPECT_EQ(std::string::npos, Registry().find('{')) << Registry();

    // The long and short forms of the switch do the same.
    for (const char* flag : {"--unregister", "-u"}) {
        ASSERT_EQ(0, Regsvr({server_}).status);
        ProgramRun run = Regsvr({server_, flag});
        ASSERT_EQ(0, run.status) << flag << run.Both();
        EXPECT_EQ(std::string::npos, Registry().find('{')) << flag << Registry();
    }
}

// A server registered by a link's name (lib.so -> lib.so.1, as packages
// install them) is recorded by that name, made absolute, so that an upgrade
// that points the link at lib.so.2 keeps the registration working.
TEST_F(RegsvrTest, RecordsTheServerByTheNameGivenNotTheFileItResolvesTo) {
    const std::string versioned = scratch_.File("Example.so.1");
    std::filesystem::copy_file(server_, versioned);
    std::filesystem::create_symlink("Example.so.1", scratch_.File("Example.so"));
    // A relative name, through a "." and the link: the current directory is
    // the scratch directory's parent.
    const std::string relative = scratch_.path().filename().string() + "/./Example.so";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path().parent_path());
    ProgramRun registered = Regsvr({relative});
    std::filesystem::current_path(previous);
    ASSERT_EQ(0, registered.status) << registered.Both();
    EXPECT_NE(std::string::npos, Registry().find("\"" + scratch_.File("Example.so") + "\"")) << Registry();
    EXPECT_EQ(std::string::npos, Registry().find("Example.so.1")) << Registry();
}

TEST_F(RegsvrTest, AnswersEachFailureWithItsStatus) {
    // Usage errors, among them what used to be taken for a module's name.
    const std::vector<std::string> mistakes[] = {
        {}, {"a", "b"}, {"-x", server_}, {"--unregister=1", server_}};
    for (const std::vector<std::string>& args : mistakes) {
        ProgramRun run = Regsvr(args);
        EXPECT_EQ(2, run.status) << testing::PrintToString(args) << run.Both();
        EXPECT_EQ(0u, run.err.find("corvane-regsvr: ")) << run.err;
    }
    ProgramRun help = Regsvr({"-h"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.Both().find("usage: corvane-regsvr [-u] SERVER")) << help.Both();
    EXPECT_EQ(std::string::npos, Registry().find('{')) << "nothing registered by a usage error";
    ProgramRun missing = Regsvr({scratch_.File("Missing.so")});
    EXPECT_EQ(3, missing.status);
    EXPECT_NE(std::string::npos, missing.Both().find("failed to load"));
    ProgramRun noEntry = Regsvr({corvane::test::BuildDir() + "/lib/libcorvane_ole.so"});
    EXPECT_EQ(4, noEntry.status);
    EXPECT_NE(std::string::npos, noEntry.Both().find("DllRegisterServer was not found"));

    const std::string corrupt = "CORVANE REGISTRY 1\ngarbage\n";
    ScratchDir::Write(registry_, corrupt);
    ProgramRun failed = Regsvr({server_});
    EXPECT_EQ(1, failed.status);
    EXPECT_NE(std::string::npos, failed.Both().find("0x80040200")) << failed.Both();  // SELFREG_E_TYPELIB
    EXPECT_NE(std::string::npos, failed.Both().find("registry file " + registry_ + " is corrupt"))
        << failed.Both();
    EXPECT_EQ(corrupt, Registry());
}

}  // namespace
