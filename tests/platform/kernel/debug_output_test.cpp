#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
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

// A trace that would hold the caller up or send the line elsewhere is passed
// over at once: a FIFO nobody reads, a link (to a file or to a FIFO), a device
// that is no terminal. A FIFO that someone reads gets the line; a new file is
// the user's alone.
TEST_F(DebugOutput, NeverBlocksAndNeverFollowsALink) {
    const std::string fifo = dir_.File("fifo"), target = dir_.File("target.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScratchDir::Write(target, "");
    std::filesystem::create_symlink(target, dir_.File("link"));
    std::filesystem::create_symlink(fifo, dir_.File("fifo-link"));
    for (const std::string& name :
         {fifo, dir_.File("link"), dir_.File("fifo-link"), std::string("/dev/null")}) {
        setenv("CORVANE_TRACE", name.c_str(), 1);
        const auto start = std::chrono::steady_clock::now();
        OutputDebugString("passed over");  // would hang on the FIFO if it blocked
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
    }
    EXPECT_EQ(ScratchDir::Read(target), "");

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setenv("CORVANE_TRACE", fifo.c_str(), 1);
    OutputDebugString("read");
    char buffer[256] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer - 1);
    ::close(reader);
    EXPECT_NE(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0).find("] read\n"),
              std::string::npos);

    setenv("CORVANE_TRACE", trace_.c_str(), 1);
    OutputDebugString("new");
    EXPECT_EQ(std::filesystem::status(trace_).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
