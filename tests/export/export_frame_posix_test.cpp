// The export frame where the failure needs POSIX to arrange: a read error in
// the middle of the list (a file the kernel refuses to read), a directory
// without write permission, a full disk (a tiny tmpfs).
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

class ExportFramePosixTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(library_.module(), nullptr); }
    std::string List() const { return dir_.File("list.txt"); }
    std::string Out() const { return dir_.File("out.txt"); }

    ExportLibrary library_;
    ScratchDir dir_{"frame-posix"};
};

// A read error is an exception inside the library: the export answers 0,
// the declaration stays, and the caller's module state is current again.
TEST_F(ExportFramePosixTest, AReadErrorAnswersZeroAndRestoresTheCallersState) {
    AFX_MODULE_STATE callerState;
    CWinApp callerApp("caller", &callerState);
    AFX_MANAGE_STATE(&callerState);
    ScratchDir::Write(Out(), "previous\r\n");
    for (const char* name : {"ChangXiaoTaxFile", "ChangJinTaxFile"}) {
        EXPECT_EQ(library_.Find(name)(Out().c_str(), "/proc/self/mem", 0), 0) << name;
        EXPECT_EQ(AfxGetModuleState(), &callerState) << name;
        EXPECT_EQ(AfxGetApp(), &callerApp) << name;
    }
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");
}

TEST_F(ExportFramePosixTest, ADirectoryWithoutWritePermissionAnswersZero) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    ScratchDir::Write(List(), kRow);
    std::filesystem::permissions(dir_.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("new.txt"), List()), 0);
}

TEST_F(ExportFramePosixTest, FullDiskLeavesNoDeclaration) {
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
