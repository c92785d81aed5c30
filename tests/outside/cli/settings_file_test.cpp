// Settings files: what is a setting, what is a comment, and what is refused
// with the line that is wrong.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsFile.h"
#include "scratch_dir.h"

namespace {

namespace cli = corvane::cli;

std::string Shown(const std::vector<cli::Setting>& settings) {
    std::string shown;
    for (const cli::Setting& setting : settings)
        shown += std::to_string(setting.line) + ":" + setting.name + "=[" + setting.value + "];";
    return shown;
}

TEST(SettingsFile, ReadsNamesAndValuesAndSkipsComments) {
    // Each text is paired with its expected Shown form, and an empty form means the text parsed to
    // no settings. Blanks around '=' and a trailing \r are dropped, and only the first '=' splits.
    // A quoted value keeps its inner blanks, and a repeated name yields both settings in order.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"# only a comment\n\n   \n", ""},
        {"ledger = /srv/ledger.db\n", "1:ledger=[/srv/ledger.db];"},
        {"bank=工商银行 0200\r\naddress =\t北京 010\r\n", "1:bank=[工商银行 0200];2:address=[北京 010];"},
        {"  # indented comment\nvoider = 张主管", "2:voider=[张主管];"},  // no line end at the end
        {"bank = \" 两边 有空格 \"\n", "1:bank=[ 两边 有空格 ];"},
        {"ledger = Provider=SQLite;Data Source=a=b.db\n", "1:ledger=[Provider=SQLite;Data Source=a=b.db];"},
        {"bank = 1\nbank = 2\n", "1:bank=[1];2:bank=[2];"},  // the caller takes the last
        {"bank =\n", "1:bank=[];"},
    };
    for (const auto& [text, shown] : cases) {
        std::string error;
        const auto settings = cli::ParseSettings(text, &error);
        // ParseSettings answers like an optional, fills error only on failure, and an empty text
        // still parses successfully.
        ASSERT_TRUE(settings) << testing::PrintToString(text) << error;
        EXPECT_EQ(Shown(*settings), shown) << testing::PrintToString(text);
    }
}

TEST(SettingsFile, RefusesWhatIsNoSettingNamingTheLine) {
    // Lines are counted from 1, comment lines included. The NUL case is built with an explicit
    // length of 11 because a plain char* constructor would stop at the \0.
    const std::pair<std::string, std::string> cases[] = {
        {"ledger /srv/ledger.db\n", "line 1: not NAME = VALUE"},
        {"# ok\n= value\n", "line 2: no name before '='"},
        {"bank = \"unclosed\n", "line 1: a value's quote is not closed"},
        {"bank = \"\n", "line 1: a value's quote is not closed"},
        {"ok = 1\nbank = a\x1b[2Jb\n", "line 2: a control character"},
        {std::string("bank = a\0b\n", 11), "line 1: a control character"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(cli::ParseSettings(text, &error)) << testing::PrintToString(text);
        EXPECT_EQ(error, why) << testing::PrintToString(text);
    }
}

TEST(SettingsFile, AMissingFileSetsNothingAndAnUnreadableOneIsAnError) {
    corvane::test::ScratchDir scratch("settings");
    std::string error;
    // A file that does not exist is not an error and yields an empty list. The error string is
    // reused without being cleared, so it is checked only after a failure.
    const auto none = cli::ReadSettingsFile(scratch.File("absent.conf"), &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const std::string file = scratch.File("ledger.conf");
    corvane::test::ScratchDir::Write(file, "voider = 王\n");
    const auto read = cli::ReadSettingsFile(file, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(Shown(*read), "1:voider=[王];");

    corvane::test::ScratchDir::Write(file, "voider\n");
    EXPECT_FALSE(cli::ReadSettingsFile(file, &error));
    // For a file, the parse error is prefixed with the file's path and ": ".
    EXPECT_EQ(error, file + ": line 1: not NAME = VALUE");

    // File("") names the scratch directory itself, so reading it must fail rather than count as a
    // missing file.
    EXPECT_FALSE(cli::ReadSettingsFile(scratch.File(""), &error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
}

}  // namespace
