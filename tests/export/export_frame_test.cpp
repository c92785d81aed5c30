// What happens around every call of an export: the caller's module state,
// and the failures that answer 0 without touching the declaration file.
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <afxwin.h>
#include <gtest/gtest.h>

#include "export_library.h"
#include "scratch_dir.h"
#include "tiny_disk.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;
using corvane::test::TinyDisk;

const char kRow[] = "1  3200051140  00012301  060105  320102134567890  x  100.00  17.00  y\r\n";

class ExportFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(library_.module(), nullptr);
        ScratchDir::Write(List(), kRow);
    }
    std::string List() const { return dir_.File("list.txt"); }
    std::string Out() const { return dir_.File("out.txt"); }

    ExportLibrary library_;
    ScratchDir dir_{"frame"};
};

TEST_F(ExportFrameTest, OnlyTheWorkingExportsAreExported) {
    EXPECT_NE(library_.Find("ChangXiaoTaxFile"), nullptr);
    EXPECT_NE(library_.Find("ChangJinTaxFile"), nullptr);
    EXPECT_EQ(library_.Find("WriteDeclarationFile"), nullptr);
    EXPECT_EQ(library_.Find("ScanListLine"), nullptr);
}

// The caller's module state, with its application object, is current again
// after a call that succeeded, one that failed, and one that failed by an
// exception inside the library (a read error on the list).
TEST_F(ExportFrameTest, CallerModuleStateIsRestoredOnEveryPath) {
    AFX_MODULE_STATE callerState;
    CWinApp callerApp("caller", &callerState);
    AFX_MANAGE_STATE(&callerState);

    struct Call {
        const char* what;
        std::string in;
        int result;
    };
    const Call calls[] = {
        {"success", List(), 1},
        {"missing list", dir_.File("missing.txt"), 0},
        {"read error", "/proc/self/mem", 0},
    };
    for (const Call& c : calls) {
        for (const char* name : {"ChangXiaoTaxFile", "ChangJinTaxFile"}) {
            EXPECT_EQ(library_.Find(name)(Out().c_str(), c.in.c_str(), 0), c.result)
                << name << ": " << c.what;
            EXPECT_EQ(AfxGetModuleState(), &callerState) << name << ": " << c.what;
            EXPECT_EQ(AfxGetApp(), &callerApp) << name << ": " << c.what;
        }
    }
}

// A list that cannot be opened or read answers 0 and leaves the
// declaration file as it was.
TEST_F(ExportFrameTest, UnreadableListTouchesNothing) {
    ScratchDir::Write(Out(), "previous\r\n");
    EXPECT_EQ(library_.ChangXiaoTaxFile(Out(), dir_.File("missing.txt")), 0);
    EXPECT_EQ(library_.ChangJinTaxFile(Out(), dir_.path().string()), 0);  // a directory
    EXPECT_EQ(library_.ChangXiaoTaxFile(Out(), "/proc/self/mem"), 0);
    EXPECT_EQ(library_.Find("ChangXiaoTaxFile")(Out().c_str(), nullptr, 0), 0);
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");

    int fd = ::open(List().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // held by another program
    EXPECT_EQ(library_.ChangXiaoTaxFile(Out(), List()), 0);
    EXPECT_EQ(library_.ChangJinTaxFile(dir_.File("new.txt"), List()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("new.txt")));
    ::close(fd);
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");
}

TEST_F(ExportFrameTest, UncreatableDeclarationAnswersZero) {
    EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("no/dir/out.txt"), List()), 0);
    EXPECT_EQ(library_.Find("ChangJinTaxFile")(nullptr, List().c_str(), 0), 0);

    ScratchDir::Write(Out(), "previous\r\n");
    int fd = ::open(Out().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(library_.ChangJinTaxFile(Out(), List()), 0);
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");
    ::close(fd);

    std::filesystem::permissions(dir_.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("new.txt"), List()), 0);
    }
}

TEST_F(ExportFrameTest, FullDiskLeavesNoDeclaration) {
    TinyDisk disk(8 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string list;
    for (int i = 0; i < 400; ++i) list += kRow;
    ScratchDir::Write(List(), list);
    EXPECT_EQ(library_.ChangXiaoTaxFile(disk.File("sales.txt"), List()), 0);
    EXPECT_EQ(library_.ChangJinTaxFile(disk.File("purchase.txt"), List()), 0);
    EXPECT_FALSE(std::filesystem::exists(disk.File("sales.txt")));
    EXPECT_FALSE(std::filesystem::exists(disk.File("purchase.txt")));
}

}  // namespace
