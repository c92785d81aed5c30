#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace {

using corvane::test::ScratchDir;

class DebugOutput : public testing::Test {
protected:
    void TearDown() override { unsetenv("CORVANE_TRACE"); }
    ScratchDir dir_{"kernel-debug-output"};
    const std::string trace_ = dir_.File("trace.log");
};

TEST_F(DebugOutput, ReachesStandardErrorOnlyWhenAsked) {
    const struct {
        const char* trace;  // nullptr: unset
        bool written;
    } cases[] = {{nullptr, false}, {"", false}, {"-", true}};
    for (const auto& c : cases) {
        if (c.trace != nullptr) {
            setenv("CORVANE_TRACE", c.trace, 1);
        } else {
            unsetenv("CORVANE_TRACE");
        }
        testing::internal::CaptureStderr();
        OutputDebugString("A line");
        OutputDebugStringW(u"W line");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("] A line\n") != std::string::npos && err.find("] W line\n") != std::string::npos,
                  c.written)
            << (c.trace ? c.trace : "unset") << ": " << err;
        if (!c.written) {
            EXPECT_EQ(err, "");
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(DebugOutput, AppendsOneStampedLinePerCall) {
    ScratchDir::Write(trace_, "earlier line\n");
    setenv("CORVANE_TRACE", trace_.c_str(), 1);
    OutputDebugString("ChangXiaoTaxFile: answered 1\n");  // its own line break is not doubled
    OutputDebugString("two\r\nlines\x01 in one event");
    // UTF-16 arrives as UTF-8; a lone surrogate as U+FFFD, a pair as one character.
    const WCHAR wide[] = {u'金', u'税', 0xD800, u'!', 0xD83D, 0xDE00, 0};
    OutputDebugStringW(wide);
    OutputDebugString(nullptr);

    const std::string stamp =
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[)" + std::to_string(::getpid()) + R"(\] )";
    const std::regex expected("earlier line\n" + stamp + "ChangXiaoTaxFile: answered 1\n" + stamp +
                              R"(two\\r\\nlines\\x01 in one event)"
                              "\n" +
                              stamp + "金税\xEF\xBF\xBD!\xF0\x9F\x98\x80\n");
    const std::string written = ScratchDir::Read(trace_);
    EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

TEST_F(DebugOutput, AnUnwritableTargetChangesNothing) {
    setenv("CORVANE_TRACE", dir_.File("missing/trace.log").c_str(), 1);
    OutputDebugString("lost");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

}  // namespace
