// corvane-ledger against every answer a tax card gives when issuing and
// voiding, its odd ones included, through both editions of the bridge: the
// card's answers are scripted in the file named by CORVANE_TAXCARD_SCRIPT.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_stage.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace corvane::test {
namespace {

struct Edition {
    const char* name;
    const char* module;
    bool earlier;
};

void PrintTo(const Edition& edition, std::ostream* out) { *out << edition.name; }

// One scripted answer and what the ledger prints for it: the bridge's answer,
// and the card's reason under a refusal that carries a card message.
struct Outcome {
    const char* script;
    std::vector<std::string> current;
    std::vector<std::string> earlier;  // empty: as the current edition
};

const char* const kScripted = "    TaxCardX: 应答脚本：";

std::vector<std::string> Refused(const std::string& verb, const std::string& message,
                                 const std::string& script) {
    return {verb + ": False " + message, kScripted + script};
}

class ScriptedCardTest : public testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        stage_.environment()["CORVANE_TAXCARD_SCRIPT"] = script_;
        for (const ProgramRun& failed : stage_.RegisterServers(GetParam().module))
            ADD_FAILURE() << failed.Both();
        ASSERT_EQ(Ledger({"init"}).status, 0);
    }
    ProgramRun Ledger(const std::vector<std::string>& args) const { return stage_.Ledger(ledger_, args); }

    // Scripts the outcomes, runs verb on the ids and compares what is printed.
    void Drive(const std::string& verb, const std::vector<std::string>& ids,
               const std::vector<Outcome>& outcomes, int status = 1) {
        std::string script = "# " + verb + ", " + GetParam().name + "\n";
        std::vector<std::string> expected;
        for (const Outcome& outcome : outcomes) {
            script += std::string(outcome.script) + "\n";
            const auto& lines =
                GetParam().earlier && !outcome.earlier.empty() ? outcome.earlier : outcome.current;
            expected.insert(expected.end(), lines.begin(), lines.end());
        }
        ScratchDir::Write(script_, script);
        std::vector<std::string> args{verb};
        args.insert(args.end(), ids.begin(), ids.end());
        const ProgramRun run = Ledger(args);
        EXPECT_EQ(run.status, status) << run.Both();
        const std::vector<std::string> lines = Lines(run.out);
        for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
            EXPECT_EQ(i < lines.size() ? lines[i] : "(missing)", i < expected.size() ? expected[i] : "(none)")
                << "line " << i + 1 << " of\n"
                << run.Both();
        }
        EXPECT_EQ(ScratchDir::Read(script_), "# " + verb + ", " + GetParam().name + "\n")
            << "every answer taken";
    }

    JobStage stage_{"e2e-scripted-card"};
    const std::string ledger_ = stage_.dir().File("ledger.db");
    const std::string script_ = stage_.dir().File("card-script.txt");
};

TEST_P(ScriptedCardTest, EveryAnswerOfIssuingAndVoidingReachesTheLedger) {
    const std::string issue = "issue 1001";
    const char* const noMessage = "issue 1001: False (no message)";
    const std::vector<Outcome> issuing = {
        {"Invoice 4001", Refused(issue, "金税:传入发票数据不合法", "Invoice 4001"), {}},
        {"Invoice 4002", Refused(issue, "金税:开票前金税卡状态错", "Invoice 4002"), {}},
        {"Invoice 4003", Refused(issue, "金税:金税卡开票调用错误", "Invoice 4003"), {}},
        {"Invoice 4004", Refused(issue, "金税:开票后取金税卡状态错", "Invoice 4004"), {}},
        {"Invoice 4005", Refused(issue, "金税:开票金额不正确", "Invoice 4005"), {noMessage}},
        {"Invoice 4012", Refused(issue, "金税:开票失败", "Invoice 4012"), {}},
        {"Invoice 4013", Refused(issue, "金税:所开发票已作废", "Invoice 4013"), {}},
        {"Invoice 4099", Refused(issue, "金税:未知错误", "Invoice 4099"), {noMessage}},
        {"Invoice -1", Refused(issue, "金税:未知错误", "Invoice -1"), {noMessage}},
        // Issued: the ledger keeps eight digits and the first ten characters
        // of the type code, a quote in it included.
        {"Invoice 4011 InfoNumber=12345 InfoTypeCode=110024114099", {"issue 1001: True 金税:开票成功"}, {}},
        {"Invoice 4011 InfoNumber=7 InfoTypeCode=1100'41140X", {"issue 1002: True 金税:开票成功"}, {}},
    };
    std::vector<std::string> ids(issuing.size() - 1, "1001");
    ids.push_back("1002");
    Drive("issue", {ids.begin(), ids.end() - 2}, {issuing.begin(), issuing.end() - 2});

    // Issued, but with a number or type code the ledger cannot keep, or with
    // an answer that never came: the ledger is rolled back, the invoice stays
    // ready, and the card is not asked again (no script line is taken) until
    // an operator has looked at the card and forgotten the record.
    const std::string unusable = "），但号码或类别代码无法写入单据，未写回，请核对后处理";
    const struct {
        Outcome first;
        std::string retry, pending;
    } kept[] = {
        {{"Invoice 4011 InfoNumber=123456789 InfoTypeCode=1100241140",
          Refused(
              issue,
              "金税:开票成功The tax card's invoice number 123456789 is not a number of at most eight digits",
              "Invoice 4011 InfoNumber=123456789 InfoTypeCode=1100241140"),
          {}},
         "issue 1001: False 金税:此发票已开具（号码123456789，类别代码1100241140" + unusable,
         "pending 1001: issued 123456789 1100241140 (ledger code "},
        {{"Invoice 4011 InfoNumber=null InfoTypeCode=1100241140",
          Refused(issue, "金税:开票成功Type mismatch",
                  "Invoice 4011 InfoNumber=null InfoTypeCode=1100241140"),
          {}},
         "issue 1001: False 金税:此发票已开具（号码Null，类别代码1100241140" + unusable,
         "pending 1001: issued Null 1100241140 (ledger code "},
        {{"Invoice 4011 InfoNumber=12345 InfoTypeCode=null",
          Refused(issue, "金税:开票成功Invalid use of Null: InfoTypeCode",
                  "Invoice 4011 InfoNumber=12345 InfoTypeCode=null"),
          {}},
         "issue 1001: False 金税:此发票已开具（号码12345，类别代码Null" + unusable,
         "pending 1001: issued 12345 Null (ledger code "},
        {{"Invoice error 0x80004005 金税卡没有响应", {"issue 1001: False 金税卡没有响应"}, {}},
         "issue 1001: False "
         "此发票上次保存到金税的结果未知（金税卡上可能已经开具），请在金税卡上核对后处理，未再次保存到金税",
         "pending 1001: unknown (ledger code "},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.first.script);
        Drive("issue", {"1001"}, {k.first});
        ProgramRun run = Ledger({"issue", "1001"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, k.retry + "\n");
        run = Ledger({"pending"});
        EXPECT_EQ(run.out.rfind(k.pending, 0), 0u) << run.out;
        EXPECT_EQ(Ledger({"forget", "1001"}).out, "forget 1001: removed\n");
    }
    Drive("issue", {ids.end() - 2, ids.end()}, {issuing.end() - 2, issuing.end()}, 0);

    const ProgramRun list = Ledger({"list"});
    EXPECT_NE(list.out.find("issued 1100241140 00012345"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("issued 1100'41140 00000007"), std::string::npos) << list.out;

    const std::string voiding = "void 1001";
    Drive("void", std::vector<std::string>(7, "1001"),
          {
              {"CancelInv 6001", Refused(voiding, "金税:当月发票库中未找到该发票!", "CancelInv 6001"), {}},
              {"CancelInv 6002", Refused(voiding, "金税:该发票已经作废!", "CancelInv 6002"), {}},
              {"CancelInv 6012", Refused(voiding, "金税:未作废!", "CancelInv 6012"), {}},
              {"CancelInv 6013", Refused(voiding, "金税:作废失败!", "CancelInv 6013"), {}},
              {"CancelInv 6099", Refused(voiding, "金税:未知错误", "CancelInv 6099"), {}},
              {"CancelInv error 0x80004005 金税卡忙", {"void 1001: False 金税卡忙"}, {}},
              {"CancelInv 6011", {"void 1001: True 金税:作废成功!"}, {}},
          });
}

INSTANTIATE_TEST_SUITE_P(Editions, ScriptedCardTest,
                         testing::Values(Edition{"current", "/bridge/Corvane.so", false},
                                         Edition{"earlier", "/bridge-earlier/Corvane.so", true}),
                         [](const testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane::test
