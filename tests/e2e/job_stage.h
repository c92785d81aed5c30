// The machine of one end-to-end test: a scratch directory with a private
// registry, the tax card's book and the declarations in it, and the build's
// programs run against them as a user runs them. No child sees a display, so
// the export library's date dialog cannot wait for a user who is not there.
#pragma once

#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_dir.h"

namespace corvane::test {

// The day the tax card issues on, fixed so that every invoice of a test lies
// in one month whenever the test runs.
inline constexpr const char* kCardDate = "2024-03-15";

class JobStage {
public:
    explicit JobStage(const std::string& tag);

    const ScratchDir& dir() const { return dir_; }
    std::string Registry() const { return dir_.File("registry"); }
    std::string UserRegistry() const { return dir_.File("user-registry"); }
    // This process reads the registries the programs read.
    void UseRegistries() const;
    std::string TaxCardBook() const { return dir_.File("card/taxcard.db"); }
    std::string DeclarationDir() const { return dir_.File("declarations"); }

    // corvane-regsvr for the ADO layer, the bridge (the module under the build
    // tree) and the tax-card simulator; answers the runs that failed.
    std::vector<ProgramRun> RegisterServers(const std::string& bridge = "/bridge/Corvane.so") const;

    ProgramRun Program(const std::string& name, const std::vector<std::string>& args) const;
    ProgramRun Ledger(const std::string& ledger, const std::vector<std::string>& args) const;
    ProgramRun Declare(const std::string& exportName, const std::vector<std::string>& args) const;

    EnvironmentChanges& environment() { return environment_; }

private:
    ScratchDir dir_;
    EnvironmentChanges environment_;
};

}  // namespace corvane::test
