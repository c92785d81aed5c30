// Replacing files safely: temporary names, moves over a target, full paths,
// and the named mutexes that serialise processes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::ScratchDir;

TEST(GetTempFileName, CreatesANewFileUnderAFreshNameEachCall) {
    ScratchDir dir("tempname");
    char first[MAX_PATH], second[MAX_PATH];
    UINT n1 = GetTempFileName(dir.path().c_str(), "abcdef", 0, first);
    UINT n2 = GetTempFileName(dir.path().c_str(), "abcdef", 0, second);
    ASSERT_NE(n1, 0u);
    ASSERT_NE(n2, 0u);
    EXPECT_STRNE(first, second);
    for (const char* name : {first, second}) {
        const std::string file = fs::path(name).filename().string();
        EXPECT_EQ(file.substr(0, 3), "abc") << file;  // three characters of the prefix
        EXPECT_EQ(file.substr(file.size() - 4), ".TMP") << file;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << file;
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    char buffer[MAX_PATH];
    EXPECT_EQ(GetTempFileName((dir.path() / "missing").c_str(), "x", 0, buffer), 0u);
}

// A name given by number is only formed; a link already under it is left alone.
TEST(GetTempFileName, AGivenNumberFormsTheNameWithoutCreatingIt) {
    ScratchDir dir("tempname-given");
    char name[MAX_PATH];
    ASSERT_EQ(GetTempFileName(dir.path().c_str(), "cv", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::string(name), dir.File("cv1A2B.TMP"));
    EXPECT_FALSE(fs::exists(name));
}

class MoveFileExTest : public testing::Test {
protected:
    ScratchDir dir_{"movefile"};
    std::string source_ = dir_.File("new.TMP");
    std::string target_ = dir_.File("target.txt");
    void SetUp() override { ScratchDir::Write(source_, "new"); }
    bool Move(DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) {
        return MoveFileEx(source_.c_str(), target_.c_str(), flags) != FALSE;
    }
};

TEST_F(MoveFileExTest, ReplacesATargetOnlyWhenAskedTo) {
    ScratchDir::Write(target_, "old");
    EXPECT_FALSE(Move(MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ScratchDir::Read(target_), "old");
    EXPECT_TRUE(Move());
    EXPECT_EQ(ScratchDir::Read(target_), "new");
    EXPECT_FALSE(fs::exists(source_));
}

// A target another holds with exclusive access, a directory or a device is
// refused; source and target stay as they were.
TEST_F(MoveFileExTest, RefusesATargetHeldByAnotherADirectoryOrADevice) {
    ScratchDir::Write(target_, "old");
    int fd = ::open(target_.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(Move());
    ::close(fd);
    EXPECT_EQ(ScratchDir::Read(target_), "old");
    EXPECT_EQ(ScratchDir::Read(source_), "new");

    fs::remove(target_);
    fs::create_directory(target_);
    EXPECT_FALSE(Move());
    EXPECT_TRUE(fs::is_directory(target_));

    fs::remove(target_);
    ASSERT_EQ(::mkfifo(target_.c_str(), 0600), 0);
    EXPECT_FALSE(Move());
    EXPECT_TRUE(fs::is_fifo(target_));
    EXPECT_EQ(ScratchDir::Read(source_), "new");
}

// A link under the target's name is replaced as a link: what it led to is untouched.
TEST_F(MoveFileExTest, ReplacesALinkWithoutFollowingIt) {
    const std::string victim = dir_.File("victim");
    ScratchDir::Write(victim, "keep");
    fs::create_symlink(victim, target_);
    EXPECT_TRUE(Move());
    EXPECT_FALSE(fs::is_symlink(target_));
    EXPECT_EQ(ScratchDir::Read(target_), "new");
    EXPECT_EQ(ScratchDir::Read(victim), "keep");
}

TEST(GetFullPathName, ResolvesRelativePathsAndDotsByName) {
    const std::string cwd = fs::current_path().string();
    const std::string parent = fs::current_path().parent_path().string();
    struct Case {
        const char* path;
        std::string full;
        const char* filePart;  // nullptr: none
    } cases[] = {
        {"/a/b/c.txt", "/a/b/c.txt", "c.txt"},
        {"/a/./b//../c.txt", "/a/c.txt", "c.txt"},
        {"/a/b/", "/a/b/", nullptr},
        {"/..", "/", nullptr},
        {"out.txt", cwd + "/out.txt", "out.txt"},
        {"../x", parent == "/" ? "/x" : parent + "/x", "x"},
    };
    for (const Case& c : cases) {
        char buffer[MAX_PATH];
        LPSTR filePart = buffer;
        DWORD n = GetFullPathName(c.path, MAX_PATH, buffer, &filePart);
        EXPECT_EQ(n, c.full.size()) << c.path;
        EXPECT_EQ(std::string(buffer), c.full) << c.path;
        if (c.filePart == nullptr)
            EXPECT_EQ(filePart, nullptr) << c.path;
        else
            EXPECT_STREQ(filePart, c.filePart) << c.path;
    }
    // Too small a buffer: the size needed, NUL included, and nothing written.
    char small[4] = "abc";
    EXPECT_EQ(GetFullPathName("/a/b/c.txt", sizeof small, small, nullptr), 11u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(GetFullPathName("", MAX_PATH, small, nullptr), 0u);
}

// One name, one mutex: an owner keeps every other handle of the name out,
// in this process and in others, until it releases or closes it.
TEST(NamedMutex, IsSharedByEveryHandleOfTheName) {
    const std::string name = "Local\\corvane-test/" + std::to_string(::getpid());
    HANDLE owner = CreateMutex(nullptr, TRUE, name.c_str());
    HANDLE other = CreateMutex(nullptr, FALSE, name.c_str());
    HANDLE unrelated = CreateMutex(nullptr, FALSE, (name + "-other").c_str());
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(unrelated, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(other, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(unrelated, 0), static_cast<DWORD>(WAIT_OBJECT_0));

    pid_t child = ::fork();
    if (child == 0) {
        HANDLE h = CreateMutex(nullptr, FALSE, name.c_str());
        _exit(h != nullptr && WaitForSingleObject(h, 0) == WAIT_TIMEOUT ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(ReleaseMutex(owner));
    EXPECT_FALSE(ReleaseMutex(owner));  // no longer owned
    EXPECT_EQ(WaitForSingleObject(other, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(other));  // closing an owned mutex releases it
    EXPECT_EQ(WaitForSingleObject(owner, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    for (HANDLE h : {owner, unrelated}) EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(CreateMutex(nullptr, FALSE, nullptr), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), static_cast<DWORD>(WAIT_FAILED));
}

}  // namespace
