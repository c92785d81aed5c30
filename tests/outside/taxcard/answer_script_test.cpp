/*
 * Tests the answer-script reader, starting with ParseScriptLine, which turns one line into a
 * ScriptedAnswer. That answer holds a member name with either a return code plus optional
 * InfoNumber and InfoTypeCode values, or an error HRESULT with a description. Blank and comment
 * lines give false, and unreadable lines throw ScriptError. TakeScriptedAnswer reads the whole
 * script, hands back the first line for the asked member, and rewrites the file without that line.
 * A missing script or no line for the member gives false.
 */
#include "AnswerScript.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace taxcard {
namespace {

using corvane::test::ScratchDir;
using Kind = ScriptedValue::Kind;

TEST(AnswerScriptTest, ReadsAnswersAndErrors) {
    ScriptedAnswer answer;
    EXPECT_FALSE(ParseScriptLine("", &answer));
    EXPECT_FALSE(ParseScriptLine("  \t\r\n", &answer));
    EXPECT_FALSE(ParseScriptLine("  # Invoice 4011", &answer));

    // The line end is not kept in answer.line.
    ASSERT_TRUE(ParseScriptLine("CancelInv 6012\r\n", &answer));
    EXPECT_EQ(answer.member, "CancelInv");
    EXPECT_FALSE(answer.isError);
    EXPECT_EQ(answer.retCode, 6012);
    EXPECT_EQ(answer.line, "CancelInv 6012");

    // Not scripted: what an issue that failed leaves.
    ASSERT_TRUE(ParseScriptLine("Invoice -1", &answer));
    EXPECT_EQ(answer.retCode, -1);
    EXPECT_EQ(answer.infoNumber, (ScriptedValue{Kind::kText, "0"}));
    EXPECT_EQ(answer.infoTypeCode, (ScriptedValue{Kind::kText, ""}));

    // Leading blanks and runs of blanks between words are skipped, and each value is taken
    // verbatim, apostrophe included.
    ASSERT_TRUE(ParseScriptLine("\tInvoice  4011 InfoNumber=123456789 InfoTypeCode=1100'41140ABC", &answer));
    EXPECT_EQ(answer.retCode, 4011);
    EXPECT_EQ(answer.infoNumber, (ScriptedValue{Kind::kText, "123456789"}));
    EXPECT_EQ(answer.infoTypeCode, (ScriptedValue{Kind::kText, "1100'41140ABC"}));

    // The words null and empty select the kNull and kEmpty kinds instead of text.
    ASSERT_TRUE(ParseScriptLine("Invoice 4011 InfoNumber=null InfoTypeCode=empty", &answer));
    EXPECT_EQ(answer.infoNumber.kind, Kind::kNull);
    EXPECT_EQ(answer.infoTypeCode.kind, Kind::kEmpty);

    ASSERT_TRUE(ParseScriptLine("Invoice error 0x80004005 金税卡 没有响应 ", &answer));
    EXPECT_TRUE(answer.isError);
    // The hex HRESULT is taken as a signed 32-bit value, so 0x80004005 is stored as a negative
    // long. The description drops the trailing blank but keeps the inner one.
    EXPECT_EQ(answer.error, static_cast<long>(static_cast<std::int32_t>(0x80004005)));
    EXPECT_EQ(answer.description, "金税卡 没有响应");
}

TEST(AnswerScriptTest, RefusesWhatItCannotRead) {
    // Each reason needs only to appear within what(). The return code must fit the integer range,
    // CancelInv takes no Info values, and an error needs a failure HRESULT and a description.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"Invoices 4011", "unknown member 'Invoices'"},
        {"Invoice", "'' is neither a return code nor 'error'"},
        {"Invoice 40x1", "'40x1' is neither"},
        {"Invoice 99999999999", "'99999999999' is neither"},
        {"Invoice 4011 InfoNumber", "'InfoNumber' is no InfoNumber="},
        {"CancelInv 6011 InfoNumber=1", "'InfoNumber=1' is no"},
        {"Invoice 4011 RetMsg=ok", "'RetMsg=ok' is no"},
        {"Invoice error 0x00000001 not a failure", "'0x00000001' is no failure HRESULT"},
        {"Invoice error 0x80004005", "the error has no description"},
    };
    for (const auto& c : cases) {
        ScriptedAnswer answer;
        try {
            ParseScriptLine(c.line, &answer);
            // Reaching this line means ParseScriptLine returned instead of throwing.
            ADD_FAILURE() << c.line << " was read";
        } catch (const ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.line << ": " << error.what();
        }
    }
}

TEST(AnswerScriptTest, EachCallTakesItsMembersFirstLine) {
    ScratchDir dir("answer-script");
    const std::string script = dir.File("script.txt");
    ScriptedAnswer answer;
    // A script file that does not exist gives false rather than an error.
    EXPECT_FALSE(TakeScriptedAnswer(script, "Invoice", &answer)) << "no script: the card works as usual";

    ScratchDir::Write(script, "# the ledger's next calls\nInvoice 4013\nCancelInv 6012\nInvoice 4004");
    // The CancelInv line is taken even though an Invoice line comes first. Only that line is
    // removed, and the comment and the other lines stay.
    ASSERT_TRUE(TakeScriptedAnswer(script, "CancelInv", &answer));
    EXPECT_EQ(answer.retCode, 6012);
    EXPECT_EQ(ScratchDir::Read(script), "# the ledger's next calls\nInvoice 4013\nInvoice 4004");
    EXPECT_FALSE(TakeScriptedAnswer(script, "CancelInv", &answer));
    ASSERT_TRUE(TakeScriptedAnswer(script, "Invoice", &answer));
    EXPECT_EQ(answer.retCode, 4013);
    // A final line without a line break is still taken.
    ASSERT_TRUE(TakeScriptedAnswer(script, "Invoice", &answer));  // the last line, without a line break
    EXPECT_EQ(answer.retCode, 4004);
    // The file remains once every answer is taken, holding only its comment.
    EXPECT_EQ(ScratchDir::Read(script), "# the ledger's next calls\n");
    EXPECT_FALSE(TakeScriptedAnswer(script, "Invoice", &answer));

    // A line it cannot read stops every call, even one whose own line comes
    // first, and leaves the script as it was.
    ScratchDir::Write(script, "CancelInv 6011\nInvoice 4011 InfoNumber\nInvoice 4001\n");
    for (const char* member : {"CancelInv", "Invoice"}) {
        try {
            TakeScriptedAnswer(script, member, &answer);
            ADD_FAILURE() << member << " took an answer";
        } catch (const ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find("answer script " + script + ", line 2: "),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(ScratchDir::Read(script), "CancelInv 6011\nInvoice 4011 InfoNumber\nInvoice 4001\n");
}

// The script is replaced whole, through no name that someone else may have
// made beside it: a link planted where the old scratch name was stays
// untouched, and a script named through a link keeps its link.
TEST(AnswerScriptTest, IsReplacedTheSafeWay) {
    ScratchDir dir("answer-script-safe");
    const std::string real = dir.File("real.txt"), link = dir.File("script.txt"), victim = dir.File("victim");
    ScratchDir::Write(real, "Invoice 4013\nInvoice 4004\n");
    ScratchDir::Write(victim, "not the script's");
    std::filesystem::create_symlink(real, link);
    // A link to victim is planted at link + "." + pid + ".new". The rewrite must leave that link
    // and its target alone, update real.txt through the link, and keep script.txt a symlink.
    std::filesystem::create_symlink(victim, link + "." + std::to_string(::getpid()) + ".new");
    ScriptedAnswer answer;
    ASSERT_TRUE(TakeScriptedAnswer(link, "Invoice", &answer));
    EXPECT_EQ(answer.retCode, 4013);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ScratchDir::Read(real), "Invoice 4004\n");
    EXPECT_EQ(ScratchDir::Read(victim), "not the script's");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The directory must hold exactly these four names, so no other scratch file is left behind.
    EXPECT_EQ(names,
              (std::vector<std::string>{"real.txt", "script.txt",
                                        "script.txt." + std::to_string(::getpid()) + ".new", "victim"}));
}

}  // namespace
}  // namespace taxcard
