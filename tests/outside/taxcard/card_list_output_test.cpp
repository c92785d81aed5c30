// corvane-taxcard-list --output replaces the list whole or not at all: out
// of room or killed while writing, the previous list stays as it was and
// nothing half-written lies under its name.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "InvoiceRules.h"
#include "TaxCardBook.h"
#include "limited_run.h"
#include "sample_invoice.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace taxcard {
namespace {

namespace fs = std::filesystem;
using corvane::test::AtFileSizeLimit;
using corvane::test::ChildEnd;
using corvane::test::RunLimited;
using corvane::test::ScratchDir;

TEST(CardListOutput, AnInterruptedListLeavesThePreviousOne) {
    ScratchDir dir("card-list");
    const std::string book = dir.File("taxcard.db");
    {
        TaxCardBook card = TaxCardBook::OpenForWriting(book, BookCreation::kCreateWhenMissing);
        InvoiceDraft draft = test::SampleDraft();
        const AcceptedInvoice totals = std::get<AcceptedInvoice>(CheckInvoice(draft));
        // Forty invoices make the full list larger than 2048 bytes, which is checked at the end.
        for (int i = 0; i < 40; ++i) card.Issue(draft, totals, "2006-01-15", 1);
    }
    fs::create_directory(dir.File("out"));
    const std::string list = dir.File("out/list.txt");
    const std::string previous = "the previous list\r\n";
    const std::vector<std::string> argv = {corvane::test::BuildDir() + "/bin/corvane-taxcard-list",
                                           "--database", book, "--output", list};
    // Lists every entry in out/ other than list.txt.
    auto others = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.File("out")))
            if (entry.path().filename() != "list.txt") names.insert(entry.path().filename().string());
        return names;
    };

    ScratchDir::Write(list, previous);
    // Writes past 2048 bytes fail here. The program must exit 1, leave the previous list byte for
    // byte, and leave no other file behind.
    ChildEnd end = RunLimited(argv, AtFileSizeLimit::kWriteFails, 2048);
    EXPECT_TRUE(end.exited && end.exitStatus == 1) << end.exitStatus << " " << end.signal;
    EXPECT_EQ(ScratchDir::Read(list), previous);
    EXPECT_EQ(others(), std::set<std::string>{});

    end = RunLimited(argv, AtFileSizeLimit::kKilled, 2048);
    // Here the process dies of SIGXFSZ. The previous list must survive, and any file left behind
    // must carry the .TMP suffix.
    EXPECT_EQ(end.signal, SIGXFSZ);
    EXPECT_EQ(ScratchDir::Read(list), previous);
    for (const std::string& name : others()) EXPECT_EQ(name.substr(name.size() - 4), ".TMP") << name;

    // Without a limit, the run succeeds and the list is replaced by the full list.
    end = RunLimited(argv, AtFileSizeLimit::kNoLimit);
    EXPECT_TRUE(end.exited && end.exitStatus == 0);
    EXPECT_GT(fs::file_size(list), 2048u);
}

}  // namespace
}  // namespace taxcard
