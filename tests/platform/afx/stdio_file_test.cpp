#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <afx.h>
#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace {

using corvane::test::ScratchDir;

constexpr UINT kReadExclusive = CFile::modeRead | CFile::shareExclusive | CFile::typeText;
constexpr UINT kCreateExclusive =
    CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeText;

std::vector<std::string> ReadLines(const std::string& path) {
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), kReadExclusive));
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line)) lines.emplace_back(static_cast<LPCSTR>(line), line.GetLength());
    file.Close();
    return lines;
}

TEST(StdioFileTest, ReadStringSplitsLinesAsTextModeDoes) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"no line end", {"no line end"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n\r\nb\n", {"a", "", "", "b"}},
        {"lone\rcr\r\n", {"lone\rcr"}},  // a CR not before LF is a byte of the line
        {"two\r\r\n", {"two\r"}},        // only the CR right before LF is the line end
        {"last\r", {"last\r"}},          // a CR at the very end stays
        {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
    };
    ScratchDir dir("afx-read");
    for (const Case& c : cases) {
        ScratchDir::Write(dir.File("in.txt"), c.bytes);
        EXPECT_EQ(ReadLines(dir.File("in.txt")), c.lines) << "input: " << c.bytes;
    }
}

// Lines longer than any buffer, and a CR LF cut in two by the read buffer's edge.
TEST(StdioFileTest, LinesOfAnyLengthAndLineEndsAcrossBuffers) {
    ScratchDir dir("afx-long");
    std::vector<std::string> expected;
    std::string bytes;
    for (std::size_t length : {256 * 1024 - 1, 256 * 1024, 256 * 1024 + 1, 3 * 1024 * 1024 + 7}) {
        std::string line(length, 'x');
        line.back() = 'y';
        bytes += line + "\r\n";
        expected.push_back(line);
    }
    ScratchDir::Write(dir.File("in.txt"), bytes);
    EXPECT_EQ(ReadLines(dir.File("in.txt")), expected);

    // Read() in text mode makes the same CR LF into LF.
    CStdioFile file(dir.File("in.txt").c_str(), kReadExclusive);
    std::string all(bytes.size(), '\0');
    all.resize(file.Read(all.data(), all.size()));
    std::string want;
    for (const std::string& line : expected) want += line + "\n";
    EXPECT_EQ(all, want);
}

TEST(StdioFileTest, TextModeWritesCrLfForEveryLineFeed) {
    ScratchDir dir("afx-write");
    std::string body;
    for (int i = 0; i < 40000; ++i) body += "record " + std::to_string(i) + "\t\t\n";  // several buffers
    {
        CStdioFile file(dir.File("out.txt").c_str(), kCreateExclusive);
        file.WriteString("Header\n");
        file.Write(body.data(), body.size());
        file.WriteString("no end");
        file.Close();
    }
    std::string want = "Header\r\n";
    for (char c : body) want += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    want += "no end";
    EXPECT_EQ(ScratchDir::Read(dir.File("out.txt")), want);

    CStdioFile binary(dir.File("bin.txt").c_str(), kCreateExclusive | CFile::typeBinary);
    binary.WriteString("a\nb\r\n");
    binary.Close();
    EXPECT_EQ(ScratchDir::Read(dir.File("bin.txt")), "a\nb\r\n");
}

TEST(StdioFileTest, OpenFailuresAreReported) {
    ScratchDir dir("afx-open");
    CStdioFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(dir.File("missing.txt").c_str(), kReadExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(file.Open(dir.path().c_str(), kReadExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(file.Open(dir.File("no/such/dir.txt").c_str(), kCreateExclusive, &error));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
    EXPECT_THROW(CStdioFile(dir.File("missing.txt").c_str(), kReadExclusive), CFileException);
}

// Exclusive access keeps out every other open that asks for a lock, in this
// process and in others, and a create does not cut a file that is held.
TEST(StdioFileTest, ExclusiveAccessKeepsOthersOut) {
    ScratchDir dir("afx-lock");
    const std::string path = dir.File("held.txt");
    ScratchDir::Write(path, "old content\r\n");
    {
        CStdioFile holder(path.c_str(), kReadExclusive);
        CStdioFile other;
        CFileException error;
        EXPECT_FALSE(other.Open(path.c_str(), kReadExclusive, &error));
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        EXPECT_FALSE(other.Open(path.c_str(), kCreateExclusive, &error));
        EXPECT_EQ(ScratchDir::Read(path), "old content\r\n");
    }

    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CStdioFile holder;
        char c = holder.Open(path.c_str(), kReadExclusive) ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    CStdioFile file;
    EXPECT_FALSE(file.Open(path.c_str(), kReadExclusive));
    EXPECT_FALSE(file.Open(path.c_str(), kCreateExclusive));
    EXPECT_EQ(ScratchDir::Read(path), "old content\r\n");
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(file.Open(path.c_str(), kReadExclusive));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(StdioFileTest, FullDiskIsAnErrorNotASilentLoss) {
    CStdioFile file;
    ASSERT_TRUE(file.Open("/dev/full", kCreateExclusive));
    file.WriteString("fits in the buffer\n");
    try {
        file.Close();
        FAIL() << "Close reported no error";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);

    CFile raw("/dev/full", CFile::modeWrite);
    EXPECT_THROW(raw.Write("x", 1), CFileException);
}

// The OS writes at most about 2 GiB per call; one Write of more must still
// write every byte. Needs 2.1 GiB of free disk; skipped where there is less.
TEST(StdioFileTest, OneWriteLargerThanTheOsTakesWritesEverything) {
    constexpr std::size_t kSize = (std::size_t{2} << 30) + 4096 + 3;
    ScratchDir dir("afx-huge");
    struct statvfs fs {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
    if (static_cast<std::size_t>(fs.f_bavail) * fs.f_frsize < kSize + (std::size_t{1} << 30)) {
        GTEST_SKIP() << "not enough free disk for a 2 GiB file";
    }
    // Never written: its pages are the shared zero page, so it costs no memory.
    CMemFile source;
    source.SetLength(kSize);
    void* p = nullptr;
    ASSERT_EQ(source.GetBufferPtr(CMemFile::bufferRead, kSize, &p), kSize);

    CFile file(dir.File("huge.bin").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    file.Write(p, kSize);
    EXPECT_EQ(file.GetLength(), kSize);
    EXPECT_EQ(file.GetPosition(), kSize);
    file.Close();
}

}  // namespace
