#include "job_stage.h"

#include <cstdlib>
#include <filesystem>

#include "test_env.h"

namespace corvane::test {

JobStage::JobStage(const std::string& tag) : dir_(tag) {
    std::filesystem::create_directories(DeclarationDir());
    const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
    environment_ = {
        {"CORVANE_REGISTRY", Registry()},
        {"CORVANE_TAXCARD_DB", TaxCardBook()},
        {"CORVANE_TAXCARD_DATE", kCardDate},
        {"CORVANE_TAXCARD_FIRST_NUMBER", std::nullopt},
        {"CORVANE_LEDGER", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
        // ChangXiaoTaxDb loads Tabini.dll by its bare name.
        {"LD_LIBRARY_PATH",
         BuildDir() + "/outside" +
             (libraryPath != nullptr && *libraryPath ? std::string(":") + libraryPath : "")},
    };
}

std::vector<ProgramRun> JobStage::RegisterServers() const {
    std::vector<ProgramRun> failed;
    for (const char* server : {"/lib/libcorvane_ado.so", "/bridge/Corvane.so", "/outside/TaxCardX.so"}) {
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
    std::vector<std::string> all{BuildDir() + "/export/Corvane.so", exportName};
    all.insert(all.end(), args.begin(), args.end());
    return Program("corvane-declare", all);
}

}  // namespace corvane::test
