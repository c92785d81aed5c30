// The command-line convention shared by the programs: how words become
// options and operands, what is a usage error, and how texts are escaped.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

namespace cli = corvane::cli;

constexpr cli::Option kOptions[] = {
    {"ledger", '\0', "CONN", "the ledger"},
    {"unregister", 'u', "", "unregister"},
    {"month", 'm', "YYYYMM", "a month"},
    {"level", 'l', "", "a level"},
};
constexpr cli::Program kProgram{"corvane-probe", "[OPTIONS] WORD...", "Probes.\n", kOptions, {}};

struct Parsed {
    int status = -1;
    bool ran = false;
    std::string options;  // "name=value;" for each option
    std::vector<std::string> operands;
};

Parsed ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "corvane-probe");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    Parsed parsed;
    const auto arguments = cli::Parse(kProgram, static_cast<int>(argv.size()), argv.data(), &parsed.status);
    parsed.ran = arguments.has_value();
    if (arguments) {
        for (const cli::ParsedOption& option : arguments->options)
            parsed.options += option.name + "=" + option.value + ";";
        parsed.operands = arguments->operands;
    }
    return parsed;
}

TEST(CommandLine, OptionsAndOperandsInAnyOrder) {
    struct Case {
        std::vector<std::string> words;
        std::string options;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {{"--ledger", "a.db", "list"}, "ledger=a.db;", {"list"}},
        {{"list", "--ledger=a=b.db"}, "ledger=a=b.db;", {"list"}},  // the first '=' divides
        {{"--ledger="}, "ledger=;", {}},                            // an empty value
        {{"-u", "x.so"}, "unregister=;", {"x.so"}},
        {{"-m202403", "-m", "202404"}, "month=202403;month=202404;", {}},
        {{"--", "--ledger", "-u"}, "", {"--ledger", "-u"}},  // "--" ends the options
        {{"-", "-1", "-42"}, "", {"-", "-1", "-42"}},        // "-" and negative numbers are operands
        {{"--ledger", "--month"}, "ledger=--month;", {}},    // a value may look like an option
        {{"-ul", "x"}, "unregister=;level=;", {"x"}},        // bundled letters
        {{"-lm202403"}, "level=;month=202403;", {}},         // the rest of the word is the value
        {{"-lum", "202404"}, "level=;unregister=;month=202404;", {}},
        {{"--led", "a.db", "--mon=2"}, "ledger=a.db;month=2;", {}},  // unambiguous abbreviations
        {{"--u", "-1"}, "unregister=;", {"-1"}},                     // a negative number stays an operand
    };
    for (const Case& c : cases) {
        const Parsed parsed = ParseWords(c.words);
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_TRUE(parsed.ran);
        EXPECT_EQ(parsed.status, cli::kExitSuccess);
        EXPECT_EQ(parsed.options, c.options);
        EXPECT_EQ(parsed.operands, c.operands);
    }
}

TEST(CommandLine, UsageErrorsExitTwoNamingTheProgram) {
    const std::vector<std::string> mistakes[] = {
        {"--colour"},          // unknown long option
        {"-x"},                // unknown letter
        {"--unregister=yes"},  // a value where none is taken
        {"list", "--ledger"},  // a value missing at the end
        {"--le", "a.db"},      // ambiguous: --ledger or --level
        {"-ux"},               // an unknown letter in a bundle
        {"-lu=1"},             // '=' is no letter
        {"/u", "--month"},
    };
    for (const auto& words : mistakes) {
        SCOPED_TRACE(testing::PrintToString(words));
        testing::internal::CaptureStderr();
        const Parsed parsed = ParseWords(words);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(parsed.ran);
        EXPECT_EQ(parsed.status, cli::kExitUsage);
        EXPECT_EQ(err.rfind("corvane-probe: ", 0), 0u) << err;
        EXPECT_NE(err.find("\nTry 'corvane-probe --help'.\n"), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    ParseWords({"--le"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "corvane-probe: ambiguous option: --le (--ledger, --level)\nTry 'corvane-probe --help'.\n");
}

TEST(CommandLine, HelpAndVersionEndTheParseWithSuccess) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"list", "--help", "--colour"}, std::vector<std::string>{"-h"}}) {
        testing::internal::CaptureStdout();
        const Parsed parsed = ParseWords(words);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), cli::HelpText(kProgram));
        EXPECT_FALSE(parsed.ran);
        EXPECT_EQ(parsed.status, cli::kExitSuccess);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ParseWords({"--version"}).ran);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "corvane-probe (Corvane) " CORVANE_VERSION "\n");

    const std::string help = cli::HelpText(kProgram);
    EXPECT_EQ(help.rfind("usage: corvane-probe [OPTIONS] WORD...\n\nProbes.\n", 0), 0u) << help;
    for (const char* line :
         {"  -m, --month=YYYYMM", "      --ledger=CONN", "  -h, --help", "      --version"})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    EXPECT_NE(help.find(cli::ExitStatusText()), std::string::npos);
}

TEST(CommandLine, EscapedShowsControlCharactersAndKeepsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"上海恒通 Ltd.", "上海恒通 Ltd."},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b[2J\x07", "\\x1B[2J\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"back\\slash", "back\\\\slash"},
        {"\x7f", "\\x7F"},
        {"\xc2\x9b"
         "31m",
         "\\u009B31m"},            // the C1 control sequence introducer in UTF-8
        {"\xc2\xa0", "\xc2\xa0"},  // U+00A0 is text
        {"\xc2", "\xc2"},          // a cut-off lead byte stays as it is
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(cli::Escaped(text), shown) << testing::PrintToString(text);
}

TEST(CommandLine, ColumnsAreCountedAsATerminalShowsThem) {
    const std::pair<std::string, std::size_t> widths[] = {
        {"abc", 3},      {"张主管", 6}, {"issued 26 00000001, voided by 张主管", 36},
        {"ｶﾅ", 2},        // halfwidth forms take one column each
        {"ＡＢ", 4},      // fullwidth ones two
        {"e\u0301", 1},   // a combining accent takes none
        {"\xff\xfe", 2},  // bytes that are no UTF-8 take one each
        {"\xe4\xb8", 2},  // so does a cut-off sequence
    };
    for (const auto& [text, width] : widths) EXPECT_EQ(cli::DisplayWidth(text), width) << text;
    EXPECT_EQ(cli::Padded("张三", 6), "张三  ");
    EXPECT_EQ(cli::Padded("12.50", 8, true), "   12.50");
    EXPECT_EQ(cli::Padded("toolong", 3), "toolong");
}

TEST(CommandLine, JsonStringsAreValidJsonOfTheText) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"上海恒通", "\"上海恒通\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nend\ttab\r", "\"line\\nend\\ttab\\r\""},
        {std::string("nul\0\x1b", 5), "\"nul\\u0000\\u001b\""},
        {"bad\xff", "\"bad\xef\xbf\xbd\""},                            // no UTF-8: U+FFFD
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate is no UTF-8
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(cli::JsonString(text), json) << testing::PrintToString(text);
}

}  // namespace
