// The declaration writer; what needs a Linux machine (a full disk, a
// device) is in declaration_device_test.cpp.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Declaration.h"
#include "FlushBehind.h"
#include "held_file.h"
#include "scratch_dir.h"

namespace {

using corvane::test::HeldFile;
using corvane::test::ScratchDir;

void Fill(CMemFile& body, const std::string& bytes) { body.Write(bytes.data(), bytes.size()); }

TEST(DeclarationTest, HeaderPeriodLineAndBodyWithCrLf) {
    ScratchDir dir("decl");
    CMemFile sales;
    sales.Write("a\tb\t\t\n", 6);
    ASSERT_TRUE(WriteDeclarationFile(dir.File("s.txt").c_str(), DECLARATION_SALES, "20060315", sales));
    EXPECT_EQ(ScratchDir::Read(dir.File("s.txt")), "Corvane_XiaoXiang\r\n20060301\r\na\tb\t\t\r\n");

    CMemFile empty;
    ASSERT_TRUE(
        WriteDeclarationFile(dir.File("p.txt").c_str(), DECLARATION_PURCHASE, PERIOD_DATE_NONE, empty));
    EXPECT_EQ(ScratchDir::Read(dir.File("p.txt")), "Corvane_JinXiang\r\n00000001\r\n");

    // A body built with CR LF already is written as it is; a lone CR stays a byte in both modes.
    CMemFile crlf;
    Fill(crlf, "a\tb\t\t\r\nc\rd\r\n");
    ASSERT_TRUE(WriteDeclarationFile(dir.File("c.txt").c_str(), DECLARATION_SALES, "20060315", crlf, TRUE));
    EXPECT_EQ(ScratchDir::Read(dir.File("c.txt")), "Corvane_XiaoXiang\r\n20060301\r\na\tb\t\t\r\nc\rd\r\n");
}

TEST(DeclarationTest, PeriodLineTakesTheFirstSixBytes) {
    struct Case {
        const char* date;
        const char* line;
    };
    const Case cases[] = {
        {"20060315", "20060301\n"}, {"00000000", "00000001\n"},   {"2006", "200601\n"}, {"", "01\n"},
        {"A6010115", "A6010101\n"}, {"2006-01-15", "2006-001\n"},
    };
    for (const Case& c : cases) {
        char szLine[PERIOD_LINE_SIZE];
        int n = FormatPeriodLine(c.date, static_cast<int>(std::strlen(c.date)), szLine);
        EXPECT_EQ(std::string(szLine, n), c.line) << c.date;
    }
}

TEST(DeclarationTest, UncreatableFileAnswersFalseAndLeavesNothing) {
    ScratchDir dir("decl-fail");
    CMemFile body;
    EXPECT_FALSE(
        WriteDeclarationFile(dir.File("missing/out.txt").c_str(), DECLARATION_SALES, "20060101", body));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_FALSE(WriteDeclarationFile(dir.path().string().c_str(), DECLARATION_SALES, "20060101",
                                      body));  // a directory
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

// A declaration file that another holds with exclusive access keeps its content.
TEST(DeclarationTest, FileHeldByAnotherKeepsItsContent) {
    ScratchDir dir("decl-held");
    const std::string path = dir.File("out.txt");
    ScratchDir::Write(path, "previous declaration\r\n");
    {
        HeldFile held(path);
        ASSERT_TRUE(held.held());
        CMemFile body;
        body.Write("x\n", 2);
        EXPECT_FALSE(WriteDeclarationFile(path.c_str(), DECLARATION_SALES, "20060101", body));
    }
    EXPECT_EQ(ScratchDir::Read(path), "previous declaration\r\n");
}

// A body of several flushing rounds, written in pieces of both sizes the
// writer tells apart (gathered in its buffer, or handed to the system at
// once), while the file is flushed in the background: all of it arrives,
// in order.
TEST(DeclarationTest, LargeBodyFlushedWhileWrittenArrivesWhole) {
    ScratchDir dir("decl-large");
    const std::string path = dir.File("out.txt");
    std::string body;
    for (std::size_t nPiece = 0; body.size() < 3 * CFlushBehind::kFlushEvery + 1000; ++nPiece) {
        const std::size_t nLength = nPiece % 3 == 0 ? 100 + nPiece % 50 : 96 * 1024 + nPiece;
        body.append(nLength, static_cast<char>('a' + nPiece % 26));
        body.append("\r\n");
    }
    CDeclarationFile declaration(DECLARATION_SALES);
    ASSERT_TRUE(declaration.Create(path.c_str(), TRUE));
    for (std::size_t nAt = 0; nAt < body.size();) {
        const std::size_t nPiece = std::min<std::size_t>(nAt % 7 == 0 ? 80 : 200 * 1024, body.size() - nAt);
        declaration.Write(body.data() + nAt, nPiece);
        nAt += nPiece;
    }
    ASSERT_TRUE(declaration.Commit("20060315"));
    EXPECT_TRUE(ScratchDir::Read(path) == "Corvane_XiaoXiang\r\n20060301\r\n" + body);
}

// Flushing in the background starts only once enough was written, and a
// flush that fails there is told by Stop, once.
TEST(FlushBehindTest, StopTellsOfAFailedFlushOnce) {
    CFile notOpen;  // every flush of it fails
    CFlushBehind flush(notOpen);
    flush.Written(CFlushBehind::kFlushEvery - 1);
    EXPECT_TRUE(flush.Stop()) << "nothing was flushed yet";
    flush.Written(CFlushBehind::kFlushEvery);
    EXPECT_FALSE(flush.Stop());
    EXPECT_TRUE(flush.Stop());
    flush.Written(CFlushBehind::kFlushEvery / 2);
    flush.Written(CFlushBehind::kFlushEvery / 2);
    EXPECT_FALSE(flush.Stop()) << "bytes add up across writes";
}

}  // namespace
