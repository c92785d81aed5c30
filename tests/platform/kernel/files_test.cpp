/*
 * Tests the platform's CopyFile and DeleteFile against a scratch directory, then checks that
 * failures of these and other file functions leave a code in GetLastError that FormatMessage turns
 * into text. SetUp creates a directory under the system temp path named from the process id.
 * TearDown removes it between tests, so each test starts empty. Files are written and read in
 * binary mode, so the comparisons are byte for byte.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class KernelFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("corvane-kernel-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Errors go into ignored so cleanup never throws after a test has already run; owner
        // permissions are restored on the root before removal.
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    // The name may hold a subdirectory, as in "no-such-dir/b", and is joined under dir_ unchanged.
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the next call reads or copies it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing or unreadable file gives an empty string, because the failed stream yields no
        // characters.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

TEST_F(KernelFiles, CopyFileReplacesAnExistingTargetWhenAllowed) {
    // The length is given explicitly: built from the literal alone, the string would stop at the
    // leading NUL and hold no bytes.
    Write(Path("a"), std::string("\x00\x01\xFF\r\n", 5));
    // The old content is longer than the new five bytes, so a copy that overwrote in place without
    // truncating would leave a tail and fail the comparison.
    Write(Path("b"), "a much longer old content");
    EXPECT_TRUE(CopyFile(Path("a").c_str(), Path("b").c_str(), FALSE));
    EXPECT_EQ(Read(Path("b")), std::string("\x00\x01\xFF\r\n", 5));
}

TEST_F(KernelFiles, CopyFileRefusesAnExistingTargetWhenAskedTo) {
    Write(Path("a"), "new");
    Write(Path("b"), "old");
    // TRUE refuses an existing target; the same call to a new name c succeeds.
    EXPECT_FALSE(CopyFile(Path("a").c_str(), Path("b").c_str(), TRUE));
    EXPECT_EQ(Read(Path("b")), "old");
    EXPECT_TRUE(CopyFile(Path("a").c_str(), Path("c").c_str(), TRUE));
    EXPECT_EQ(Read(Path("c")), "new");
}

TEST_F(KernelFiles, CopyFileFailsWithoutCreatingATarget) {
    EXPECT_FALSE(CopyFile(Path("missing").c_str(), Path("b").c_str(), FALSE));
    EXPECT_FALSE(fs::exists(Path("b")));
    Write(Path("a"), "x");
    EXPECT_FALSE(CopyFile(Path("a").c_str(), Path("no-such-dir/b").c_str(), FALSE));
    EXPECT_FALSE(CopyFile(Path("a").c_str(), dir_.string().c_str(), FALSE));  // a directory as target
    EXPECT_FALSE(CopyFile(dir_.string().c_str(), Path("d").c_str(), FALSE));  // a directory as source
    EXPECT_FALSE(fs::exists(Path("d")));
}

TEST_F(KernelFiles, CopyFileOntoItselfKeepsTheFile) {
    Write(Path("a"), "keep me");
    // A copy that truncated the target before reading the source would destroy the only data, so
    // the file must read back unchanged.
    EXPECT_FALSE(CopyFile(Path("a").c_str(), Path("a").c_str(), FALSE));
    EXPECT_EQ(Read(Path("a")), "keep me");
}

TEST_F(KernelFiles, CopyFileIntoAReadOnlyDirectoryFails) {
    // Root ignores the missing write bit, so the copy would succeed and the check would mean
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    Write(Path("a"), "x");
    fs::create_directory(Path("ro"));
    fs::permissions(Path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CopyFile(Path("a").c_str(), Path("ro/b").c_str(), FALSE));
}

TEST_F(KernelFiles, DeleteFileRemovesFilesOnly) {
    Write(Path("a"), "x");
    EXPECT_TRUE(DeleteFile(Path("a").c_str()));
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_FALSE(DeleteFile(Path("a").c_str()));
    fs::create_directory(Path("dir"));
    EXPECT_FALSE(DeleteFile(Path("dir").c_str()));
    EXPECT_TRUE(fs::exists(Path("dir")));
    EXPECT_FALSE(DeleteFile(nullptr));
    // A link is removed as a link; what it leads to stays.
    Write(Path("target"), "x");
    fs::create_symlink(Path("target"), Path("link"));
    EXPECT_TRUE(DeleteFile(Path("link").c_str()));
    // symlink_status does not follow the link, so this checks the link itself is gone.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(Path("link"))));
    EXPECT_EQ(Read(Path("target")), "x");
}

}  // namespace

namespace {

std::string LastErrorText() {
    char text[512];
    // FormatMessage returns the number of characters written, without the NUL, or 0, so
    // std::string(text, length) is exact and empty on failure.
    const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                       GetLastError(), 0, text, sizeof text, nullptr);
    return std::string(text, length);
}

// A failed file function leaves the platform's code for what went wrong,
// and the system's own words for it.
TEST_F(KernelFiles, AFailureLeavesItsCodeAndTheSystemsReason) {
    fs::create_directory(Path("dir"));
    Write(Path("file"), "x");
    Write(Path("other"), "y");
    char temp[MAX_PATH];
    struct Case {
        const char* what;
        std::function<bool()> fails;
        DWORD code;
        const char* text;
    };
    const Case cases[] = {
        {"copy of a missing file",
         [&] { return !CopyFile(Path("missing").c_str(), Path("copy").c_str(), FALSE); },
         ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {"copy onto an existing file when refused",
         [&] { return !CopyFile(Path("file").c_str(), Path("other").c_str(), TRUE); }, ERROR_FILE_EXISTS,
         "File exists"},
        {"delete of a missing file", [&] { return !DeleteFile(Path("missing").c_str()); },
         ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {"delete of a directory", [&] { return !DeleteFile(Path("dir").c_str()); }, ERROR_ACCESS_DENIED,
         "Is a directory"},
        {"a file moved over a directory",
         [&] { return !MoveFileEx(Path("file").c_str(), Path("dir").c_str(), MOVEFILE_REPLACE_EXISTING); },
         ERROR_ACCESS_DENIED, "Is a directory"},
        {"a temporary file in a missing directory",
         [&] { return GetTempFileName(Path("missing").c_str(), "cvd", 0, temp) == 0; }, ERROR_FILE_NOT_FOUND,
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Clearing first keeps a code left by the previous case from passing for this one.
        SetLastError(0);
        ASSERT_TRUE(c.fails()) << c.what;
        EXPECT_EQ(GetLastError(), c.code) << c.what;
        EXPECT_EQ(LastErrorText(), c.text) << c.what;
    }
    // A code set by hand reads as the platform's text for it.
    SetLastError(ERROR_ACCESS_DENIED);
    // Both the hand-set code and the directory cases use ERROR_ACCESS_DENIED, yet after a real
    // failure it read "Is a directory"; the text follows the last failure's reason, not the code
    // alone.
    EXPECT_EQ(LastErrorText(), "Access is denied.");
}

}  // namespace
