// corvane-ledger as a user meets it: its command line, what it needs
// registered, the ledger it makes, and the options it hands to the bridge.
#include <filesystem>
#include <string>
#include <vector>

#include <adodb.h>
#include <gtest/gtest.h>
#include <winreg.h>

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "CommandLine.h"
#include "IssueRecords.h"
#include "job_stage.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace corvane::test {
namespace {

const char* const kRegisterFirst = "register ADODB, the bridge and TaxCardX with corvane-regsvr first";

class LedgerProgramTest : public testing::Test {
protected:
    ProgramRun Ledger(const std::vector<std::string>& args) const { return stage_.Ledger(ledger_, args); }
    ProgramRun Register(const std::string& server) const {
        return stage_.Program("corvane-regsvr", {BuildDir() + server});
    }

    JobStage stage_{"e2e-ledger"};
    const std::string ledger_ = stage_.dir().File("books/ledger.db");
};

TEST_F(LedgerProgramTest, HelpAndUsageErrors) {
    ProgramRun run = stage_.Program("corvane-ledger", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: corvane-ledger [OPTIONS] COMMAND [ID...]\n", 0), 0u) << run.out;
    for (const char* command : {"  pending ", "  settle ID NUMBER TYPECODE\n", "  forget ID"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;

    const std::vector<std::vector<std::string>> mistakes = {
        {},                             // no command
        {"print"},                      // unknown command
        {"issue"},                      // no id
        {"void", "12a"},                // not a number
        {"issue", "2147483648"},        // beyond a 32-bit id
        {"list", "1001"},               // list takes no id
        {"--colour", "list"},           // unknown option
        {"list", "--bank"},             // an option without its value
        {"--voider", "", "void", "1"},  // nobody voids
    };
    for (const auto& args : mistakes) {
        run = stage_.Program("corvane-ledger", args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args) << run.Both();
        EXPECT_EQ(run.out, "") << testing::PrintToString(args);
        EXPECT_NE(run.err.find("Try 'corvane-ledger --help'."), std::string::npos) << run.err;
    }
}

TEST_F(LedgerProgramTest, SaysWhatToRegisterAndMakesNoLedgerItWasNotAskedFor) {
    // Nothing registered: not even the database can be opened.
    ProgramRun run = Ledger({"init"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(kRegisterFirst), std::string::npos) << run.err;

    ASSERT_EQ(Register("/lib/libcorvane_ado.so").status, 0);
    run = Ledger({"list"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("make it with 'corvane-ledger init'"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(ledger_)) << "only init makes a ledger";

    // A database without the ledger's tables.
    const std::string empty = "Provider=SQLite;Data Source=" + stage_.dir().File("empty.db");
    run = stage_.Ledger(empty, {"issue", "1001"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("make it with 'corvane-ledger init'"), std::string::npos) << run.err;

    // The ledger needs only the database to be made and listed; the bridge
    // is needed to issue.
    run = Ledger({"init"});
    EXPECT_EQ(run.status, 0) << run.Both();
    run = Ledger({"list"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(Lines(run.out).size(), 7u) << run.out;
    run = Ledger({"issue", "1001"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(kRegisterFirst), std::string::npos) << run.err;
}

TEST_F(LedgerProgramTest, SellerDataAndTaxInclusivePricesReachTheBridge) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);

    // Invoice 1004 is refused either way; the card's reason names the amount
    // it was given: 950.00 without tax, 1073.50 with it.
    ProgramRun run = Ledger({"issue", "1004"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "issue 1004: False 金税:开票金额不正确");
    EXPECT_NE(lines[1].find("950.00"), std::string::npos) << lines[1];

    run = Ledger({"--tax-inclusive", "issue", "1004"});
    EXPECT_EQ(run.status, 1);
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "issue 1004: False 金税:开票金额不正确");
    EXPECT_NE(lines[1].find("1073.50"), std::string::npos) << lines[1];

    // Without the seller's texts nothing is issued at all.
    for (const char* option : {"--bank", "--address"}) {
        run = Ledger({option, "", "issue", "1001"});
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_EQ(run.out, "") << option;
        EXPECT_EQ(
            run.err,
            "corvane-ledger: SetDWInfor: False 发票保存到金税：本单位的开户银行、地址电话不可以为空！\n");
    }
    EXPECT_EQ(Ledger({"issue", "1001"}).out, "issue 1001: True 金税:开票成功\n");
}

// The exit statuses of the one table, for the cases a user meets most.
TEST_F(LedgerProgramTest, ExitStatusesFollowTheTable) {
    ASSERT_EQ(Register("/lib/libcorvane_ado.so").status, 0);
    const std::string missing = stage_.dir().File("no/such/ledger.db");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of what stderr says
    };
    const Case cases[] = {
        {{"--ledger=", "list"}, 2, "--ledger needs a ledger"},
        {{"--ledger=Provider=Nope;Data Source=x.db", "list"}, 2, "unknown provider \"Nope\""},
        {{"--ledger", ledger_, "--format=xml", "list"}, 2, "--format takes table, tsv or json"},
        {{"--ledger", missing, "pending"}, 3, "no ledger at " + missing},
        {{"--ledger", missing, "forget", "1001"}, 3, "no ledger at " + missing},
        {{"--ledger", missing, "list"}, 3, "no ledger at " + missing},
    };
    for (const Case& c : cases) {
        const ProgramRun run = stage_.Program("corvane-ledger", c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.Both();
        EXPECT_NE(run.err.find(c.err), std::string::npos) << testing::PrintToString(c.args) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Standard output that cannot be written is a failure, said so.
    ASSERT_EQ(Ledger({"init"}).status, 0);
    const ProgramRun full = RunProgram({"/bin/sh", "-c", "exec \"$0\" --ledger \"$1\" list >/dev/full",
                                        BuildDir() + "/bin/corvane-ledger", ledger_},
                                       stage_.environment());
    EXPECT_EQ(full.status, 1) << full.Both();
    EXPECT_NE(full.err.find("corvane-ledger: cannot write to standard output: No space left on device"),
              std::string::npos)
        << full.err;
}

// The list for scripts: tab-separated or JSON, the amounts exact; and for a
// person, columns that stay aligned with wide characters in them.
TEST_F(LedgerProgramTest, ListFormatsForScriptsAndAlignedColumns) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    ASSERT_EQ(Ledger({"issue", "1001"}).status, 0);
    ASSERT_EQ(Ledger({"--voider", "张主管", "void", "1001"}).status, 0);

    ProgramRun run = Ledger({"--format=tsv", "list"});
    ASSERT_EQ(run.status, 0) << run.Both();
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "sbvid\ttype\tdate\tamount\ttax\tnumber\ttype_code\tvoider\tcustomer\tstate");
    EXPECT_EQ(lines[1].rfind("1001\t26\t", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("\t张主管\t"), std::string::npos) << lines[1];

    run = Ledger({"--form", "json", "list"});  // an abbreviated option
    ASSERT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.out.rfind("[\n  {\"sbvid\": 1001, \"type\": \"26\", ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\"voider\": \"张主管\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "}\n]\n") << run.out;

    // Every row's columns begin where the heading's do, counted in terminal
    // columns: 张主管 takes six.
    run = Ledger({"list"});
    ASSERT_EQ(run.status, 0) << run.Both();
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    const std::size_t customerColumn =
        corvane::cli::DisplayWidth(lines[0].substr(0, lines[0].find("Customer")));
    for (const std::string& line : lines) {
        const std::size_t cut = line.rfind("  ");
        ASSERT_NE(cut, std::string::npos) << line;
        EXPECT_EQ(corvane::cli::DisplayWidth(line.substr(0, cut + 2)), customerColumn) << line;
    }
}

// Settings: the user's file gives the ledger, the seller's texts and the
// voider; an option wins over a setting; a file that is no settings file is
// refused, naming it and the line.
TEST_F(LedgerProgramTest, SettingsFileGivesDefaultsThatOptionsOverride) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    const std::string settings = stage_.dir().File("config/corvane/ledger.conf");
    std::filesystem::create_directories(stage_.dir().File("config/corvane"));
    ScratchDir::Write(settings, "ledger = " + ledger_ + "\ncolour = blue\n");
    ProgramRun run = stage_.Program("corvane-ledger", {"list"});
    EXPECT_EQ(run.status, 2) << run.Both();
    EXPECT_EQ(run.err, "corvane-ledger: " + settings +
                           ": line 2: unknown setting 'colour' (known: ledger, bank, address, voider)\n");
    EXPECT_EQ(stage_.Program("corvane-ledger", {"--help"}).status, 0) << "help needs no settings";
    ScratchDir::Write(settings, "# the seller\nledger = " + ledger_ + "\r\nbank = \"\"\n");
    run = stage_.Program("corvane-ledger", {"list"});
    EXPECT_EQ(run.status, 2) << run.Both();
    EXPECT_NE(run.err.find(settings + ": line 3: bank is empty"), std::string::npos) << run.err;

    ScratchDir::Write(settings, "ledger = " + ledger_ + "\naddress=\" 北京市海淀区 010-1\"\n");
    run = stage_.Program("corvane-ledger", {"init"});
    ASSERT_EQ(run.status, 0) << run.Both();
    EXPECT_TRUE(std::filesystem::exists(ledger_));

    ScratchDir::Write(settings, "ledger = " + ledger_ + "\nbank = 工商银行 0200\nvoider = 李会计\n");
    run = stage_.Program("corvane-ledger", {"issue", "1001", "1002"});
    EXPECT_EQ(run.status, 0) << run.Both();
    run = stage_.Program("corvane-ledger", {"void", "1001"});
    EXPECT_EQ(run.status, 0) << run.Both();
    run = stage_.Program("corvane-ledger", {"--voider", "王", "void", "1002"});
    EXPECT_EQ(run.status, 0) << run.Both();
    run = stage_.Program("corvane-ledger", {"--format", "tsv", "list"});
    EXPECT_NE(run.out.find("\t李会计\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t王\t"), std::string::npos) << run.out;
}

// What an operator sees of the invoices that may be on the card without the
// ledger knowing their number, and how each is settled.
TEST_F(LedgerProgramTest, PendingIssuesAreShownSettledAndForgotten) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    EXPECT_EQ(Ledger({"pending"}).out, "");

    // Records as the bridge leaves them: 1001's outcome unknown, 1002 issued
    // with a number the ledger could not take, and 1003 of another ledger.
    stage_.UseRegistries();
    using bridge::CardValue;
    const bridge::IssueRecords records("Provider=SQLite;Data Source=" + ledger_);
    ASSERT_EQ(records.Write(1001, {false, "XS\x1b[2J", {}, {}}), ERROR_SUCCESS);
    ASSERT_EQ(records.Write(
                  1002, {true, "XS-1002", {CardValue::Kind::Text, "123456789"}, {CardValue::Kind::Null, {}}}),
              ERROR_SUCCESS);
    ASSERT_EQ(bridge::IssueRecords("Data Source=" + stage_.dir().File("other.db")).Write(1003, {}),
              ERROR_SUCCESS);

    ProgramRun run = Ledger({"pending"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.out,
              "pending 1001: unknown (ledger code XS\\x1B[2J): the card was asked and its answer is lost; "
              "look on the card, then settle or forget\n"
              "pending 1002: issued 123456789 Null (ledger code XS-1002)\n");
    EXPECT_EQ(
        Ledger({"issue", "1001"}).out,
        "issue 1001: False "
        "此发票上次保存到金税的结果未知（金税卡上可能已经开具），请在金税卡上核对后处理，未再次保存到金税\n");

    // Found on the card: its number goes into the ledger, the record goes.
    for (const std::vector<std::string>& mistake :
         {std::vector<std::string>{"settle", "1001", "123456789", "1100241140"},
          {"settle", "1001", "42", "11002'1140"},
          {"settle", "1001", "42"}})
        EXPECT_EQ(Ledger(mistake).status, 2) << mistake[2];
    run = Ledger({"settle", "1001", "42", "1100241140"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.out, "settle 1001: issued 1100241140 00000042 written into the ledger, record removed\n");
    EXPECT_NE(Ledger({"list"}).out.find("issued 1100241140 00000042"), std::string::npos);
    run = Ledger({"settle", "1001", "42", "1100241140"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "settle 1001: no record\n");

    // Not on the card: the record goes, the next issue asks the card again.
    run = Ledger({"forget", "1002", "1003"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "forget 1002: removed\nforget 1003: no record\n");
    EXPECT_EQ(Ledger({"pending"}).out, "");
    EXPECT_EQ(Ledger({"issue", "1002"}).out, "issue 1002: True 金税:开票成功\n");
}

TEST_F(LedgerProgramTest, VoidMarksTheLedgerBeforeTheCardIsAsked) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);

    // Never issued: the ledger voids it, the card has nothing to void.
    ProgramRun run = Ledger({"--voider", "张主管", "void", "1006"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "void 1006: False Belmora软件中找不到需要作废的发票（可能已经被删除或者尚未保存到金税），"
              "无法保存到金税\n");
    run = Ledger({"list"});
    std::string row1006;
    for (const std::string& line : Lines(run.out))
        if (line.rfind(" 1006  ", 0) == 0) row1006 = line;
    EXPECT_NE(row1006.find("ready, voided by 张主管"), std::string::npos) << run.out;
    EXPECT_NE(row1006.find("  上海恒通机械有限公司"), std::string::npos) << row1006;

    // Voided in the ledger, it can no longer be issued.
    run = Ledger({"issue", "1006"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "issue 1006: False "
              "找不到需要保存的发票（可能已经被作废或者已经保存到金税或者不是专用发票），无法保存到金税\n");
}

TEST_F(LedgerProgramTest, ListEscapesControlCharactersAndReportsABadIdOnItsRowOnly) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    {
        // Behind the program's back: a customer's name that would clear the
        // screen, and an invoice id beyond 32 bits.
        stage_.UseRegistries();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            _ConnectionPtr cn;
            ASSERT_EQ(cn.CreateInstance(__uuidof(Connection)), S_OK);
            cn->Open(_bstr_t("Provider=SQLite;Data Source=" + ledger_), "", "", adConnectUnspecified);
            cn->Execute(
                _bstr_t("UPDATE Customer SET cCusName = 'Evil' || char(27) || '[2J' || char(10) || 'Co' "
                        "WHERE cCusCode = (SELECT cCusCode FROM salebillvouch WHERE SBVID = 1001)"),
                nullptr, adCmdText);
            cn->Execute(_bstr_t("UPDATE salebillvouch SET SBVID = 4294967296 WHERE SBVID = 1006"), nullptr,
                        adCmdText);
        }
        CoUninitialize();
    }
    const ProgramRun run = Ledger({"list"});
    EXPECT_EQ(run.status, 1) << run.Both();
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;  // the heading and every row
    // The ids right-aligned under the widest one.
    EXPECT_EQ(lines[1].rfind("      1001  ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("Evil\\x1B[2J\\nCo"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("      1002  ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[6].rfind("4294967296", 0), 0u) << lines[6];
    EXPECT_NE(lines[6].find("unusable: SBVID outside the 32-bit range"), std::string::npos) << lines[6];
}

TEST_F(LedgerProgramTest, AMistypedCardBookIsRefusedNotMade) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    stage_.environment()["CORVANE_TAXCARD_CREATE"] = std::nullopt;
    const std::string typo = stage_.dir().File("card/taxcrad.db");
    const ProgramRun run = Ledger({"--taxcard-db", typo, "issue", "1001"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.Both();
    EXPECT_EQ(lines[0], "issue 1001: False 金税:开票前金税卡状态错");
    EXPECT_EQ(lines[1], "    TaxCardX: 金税卡数据库无法打开：there is no tax-card book " + typo +
                            " (CORVANE_TAXCARD_CREATE=1 makes a new one)");
    EXPECT_FALSE(std::filesystem::exists(typo));
}

TEST_F(LedgerProgramTest, TheTraceSaysWhyWithoutChangingAnAnswer) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    const std::string trace = stage_.dir().File("trace.log");
    stage_.environment()["CORVANE_TRACE"] = trace;

    ProgramRun run = Ledger({"issue", "1004"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).at(0), "issue 1004: False 金税:开票金额不正确");
    // Not found, for a reason the trace tells: issued already, or no such invoice.
    run = Ledger({"issue", "1001", "1001", "999"});
    EXPECT_EQ(run.status, 1);
    run = stage_.Declare("ChangJinTaxFile", {stage_.dir().File("missing/purchase.txt"),
                                             SourceDir() + "/samples/purchase-list.txt", "0"});
    EXPECT_EQ(run.status, 1) << run.Both();
    EXPECT_EQ(run.out, "ChangJinTaxFile answered 0\n");

    const std::string written = ScratchDir::Read(trace);
    for (const std::string& line : {
             std::string("TaxCardX: Invoice answered RetCode 4005: 第1行："),
             std::string("clsCorvane: the tax card's RetCode is 4005\n"),
             std::string("clsCorvane: SaveBill 1004: False 金税:开票金额不正确\n"),
             std::string("clsCorvane: SaveBill 1001: not found: it is issued already, 1100241140 00000001\n"),
             std::string("clsCorvane: SaveBill 999: not found: the ledger has no such invoice\n"),
             "Corvane: cannot write the declaration \"" + stage_.dir().File("missing/purchase.txt") +
                 "\": cannot create a file in \"" + stage_.dir().File("missing/") +
                 "\": No such file or directory\n",
             std::string("Corvane: ChangJinTaxFile(\""),
         }) {
        EXPECT_NE(written.find(line), std::string::npos) << line << " not in\n" << written;
    }
    // Each call's lines (the card's answer and number, the bridge's outcome),
    // the two reasons not found, and the export's two lines.
    EXPECT_EQ(Lines(written).size(), 13u) << written;
}

// A trace that nobody reads (a FIFO without a reader) or that leads elsewhere
// (a link) holds no issue up and receives nothing: the card issues once, the
// ledger gets its number.
TEST_F(LedgerProgramTest, ATraceNobodyReadsHoldsNothingUp) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    const std::string fifo = stage_.dir().File("trace.fifo"), elsewhere = stage_.dir().File("elsewhere.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScratchDir::Write(elsewhere, "");
    std::filesystem::create_symlink(elsewhere, stage_.dir().File("trace.link"));
    const std::vector<std::pair<std::string, std::string>> traces = {
        {fifo, "1001"}, {stage_.dir().File("trace.link"), "1002"}};
    for (const auto& [trace, id] : traces) {
        stage_.environment()["CORVANE_TRACE"] = trace;
        EXPECT_EQ(Ledger({"issue", id}).out, "issue " + id + ": True 金税:开票成功\n") << trace;
    }
    EXPECT_EQ(ScratchDir::Read(elsewhere), "");
}

}  // namespace
}  // namespace corvane::test
