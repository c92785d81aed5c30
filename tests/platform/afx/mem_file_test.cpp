#include <cstring>
#include <set>
#include <string>

#include <afx.h>
#include <gtest/gtest.h>

namespace {

// A memory file that shows the bytes it has reserved (a protected member, as
// the class library keeps it).
class CCapacityMemFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    std::size_t GetBufferSize() const { return m_nBufferSize; }
};

std::string Contents(CMemFile& file) {
    void* p = nullptr;
    file.SeekToBegin();
    std::size_t n = file.GetBufferPtr(CMemFile::bufferRead, file.GetLength(), &p);
    return std::string(static_cast<const char*>(p), n);
}

// Many small appends: every capacity is a whole multiple of 1024, and the
// capacity changes only a logarithmic number of times (it at least doubles).
TEST(MemFileTest, GrowsInWholeKibibytesGeometrically) {
    CCapacityMemFile file;
    std::set<std::size_t> capacities;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        std::string piece = std::to_string(i) + "\t";
        file.Write(piece.data(), piece.size());
        expected += piece;
        ASSERT_EQ(file.GetBufferSize() % 1024, 0u);
        ASSERT_GE(file.GetBufferSize(), file.GetLength());
        capacities.insert(file.GetBufferSize());
    }
    EXPECT_EQ(file.GetLength(), expected.size());
    EXPECT_LE(capacities.size(), 12u);  // 1 KiB doubled up to 2 MiB
    EXPECT_EQ(Contents(file), expected);

    CCapacityMemFile coarse(4096);
    coarse.Write("x", 1);
    EXPECT_EQ(coarse.GetBufferSize(), 4096u);
}

TEST(MemFileTest, DirectBufferAccessWritesInPlace) {
    CMemFile file;
    EXPECT_EQ(file.GetBufferPtr(CMemFile::bufferCheck), CMemFile::bufferDirect);
    void* start = nullptr;
    void* max = nullptr;
    ASSERT_EQ(file.GetBufferPtr(CMemFile::bufferWrite, 300, &start, &max), 300u);
    EXPECT_EQ(static_cast<char*>(max) - static_cast<char*>(start), 300);
    std::memcpy(start, "abc", 3);
    EXPECT_EQ(file.GetLength(), 0u);  // nothing counts until committed
    file.GetBufferPtr(CMemFile::bufferCommit, 3);
    file.Write("def", 3);
    EXPECT_EQ(Contents(file), "abcdef");
    EXPECT_THROW(file.GetBufferPtr(CMemFile::bufferCommit, 1 << 20), CFileException);
}

TEST(MemFileTest, ReadSeekAndLength) {
    CMemFile file;
    file.Write("0123456789", 10);
    file.Seek(2, CFile::begin);
    char buf[4] = {};
    EXPECT_EQ(file.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    file.SetLength(4);
    EXPECT_EQ(file.GetPosition(), 4u);
    file.SetLength(6);  // cut bytes do not come back
    EXPECT_EQ(Contents(file), std::string("0123\0\0", 6));
    file.Seek(8, CFile::begin);
    file.Write("Z", 1);  // past the end: the gap reads as zeros
    EXPECT_EQ(Contents(file), std::string("0123\0\0\0\0Z", 9));
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
    file.Close();
    EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
