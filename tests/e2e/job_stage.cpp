#include "job_stage.h"

#include <cstdlib>
#include <filesystem>

#include "test_env.h"

namespace corvane::test {

namespace {

// Under the sanitizers: the export library brings the GUI toolkit and its
// dependencies into the declaration client, and they leave with it when the
// client unloads it. One of them (the OpenMP runtime below the toolkit) keeps
// a block from its initialisation that nothing frees, as the test main's own
// suppressions know; in a child the leak checker sees it only with a full
// stack walk, through the dynamic loader's initialisation.
constexpr const char* kChildLeakSuppressions = "leak:_dl_init\n";
constexpr const char* kSanitizerExit = "exitcode=86";

std::string WithOption(const char* variable, const std::string& option) {
    const char* options = std::getenv(variable);
    return options != nullptr && *options != '\0' ? std::string(options) + ":" + option : option;
}

}  // namespace

JobStage::JobStage(const std::string& tag) : dir_(tag) {
    std::filesystem::create_directories(DeclarationDir());
    const std::string suppressions = dir_.File("leak-suppressions.txt");
    ScratchDir::Write(suppressions, kChildLeakSuppressions);
    const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
    environment_ = {
        // A sanitizer's finding ends a child with a status of its own, which
        // no program gives.
        {"ASAN_OPTIONS", WithOption("ASAN_OPTIONS", kSanitizerExit)},
        {"UBSAN_OPTIONS", WithOption("UBSAN_OPTIONS", std::string("halt_on_error=1:") + kSanitizerExit)},
        {"LSAN_OPTIONS",
         WithOption("LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0")},
        {"CORVANE_REGISTRY", Registry()},
        {"CORVANE_USER_REGISTRY", UserRegistry()},
        {"CORVANE_TAXCARD_DB", TaxCardBook()},
        {"CORVANE_TAXCARD_DATE", kCardDate},
        {"CORVANE_TAXCARD_CREATE", "1"},
        {"CORVANE_TAXCARD_SCRIPT", std::nullopt},
        {"CORVANE_TRACE", std::nullopt},
        {"CORVANE_TAXCARD_FIRST_NUMBER", std::nullopt},
        {"CORVANE_LEDGER", std::nullopt},
        // The user's settings files are the stage's own (none unless a test
        // writes one).
        {"XDG_CONFIG_HOME", dir_.File("config")},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
        // ChangXiaoTaxDb loads Tabini.dll by its bare name.
        {"LD_LIBRARY_PATH",
         BuildDir() + "/outside" +
             (libraryPath != nullptr && *libraryPath ? std::string(":") + libraryPath : "")},
    };
}

void JobStage::UseRegistries() const {
    SetEnv("CORVANE_REGISTRY", Registry());
    SetEnv("CORVANE_USER_REGISTRY", UserRegistry());
}

std::vector<ProgramRun> JobStage::RegisterServers(const std::string& bridge) const {
    std::vector<ProgramRun> failed;
    for (const std::string& server :
         {std::string("/lib/libcorvane_ado.so"), bridge, std::string("/outside/TaxCardX.so")}) {
        ProgramRun run = Program("corvane-regsvr", {BuildDir() + server});
        if (run.status != 0) failed.push_back(run);
    }
    return failed;
}

ProgramRun JobStage::Program(const std::string& name, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{BuildDir() + "/bin/" + name};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, environment_);
}

ProgramRun JobStage::Ledger(const std::string& ledger, const std::vector<std::string>& args) const {
    std::vector<std::string> all{"--ledger", ledger};
    all.insert(all.end(), args.begin(), args.end());
    return Program("corvane-ledger", all);
}

ProgramRun JobStage::Declare(const std::string& exportName, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{BuildDir() + "/bin/corvane-declare", BuildDir() + "/export/Corvane.so",
                                  exportName};
    argv.insert(argv.end(), args.begin(), args.end());
    EnvironmentChanges environment = environment_;
    environment["ASAN_OPTIONS"] = *environment["ASAN_OPTIONS"] + ":fast_unwind_on_malloc=0";
    return RunProgram(argv, environment);
}

}  // namespace corvane::test
