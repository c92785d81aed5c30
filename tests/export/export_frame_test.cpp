// What happens around every call of an export: the caller's module state,
// and the failures that answer 0 without touching the declaration file.
#include <filesystem>
#include <string>

#include <afxwin.h>
#include <gtest/gtest.h>

#include "export_library.h"
#include "held_file.h"
#include "scratch_dir.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::HeldFile;
using corvane::test::ScratchDir;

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
// after a call that succeeded and after one that failed.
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

// A list that cannot be opened answers 0 and leaves the declaration file as
// it was.
TEST_F(ExportFrameTest, UnreadableListTouchesNothing) {
    ScratchDir::Write(Out(), "previous\r\n");
    EXPECT_EQ(library_.ChangXiaoTaxFile(Out(), dir_.File("missing.txt")), 0);
    EXPECT_EQ(library_.ChangJinTaxFile(Out(), dir_.path().string()), 0);  // a directory
    EXPECT_EQ(library_.Find("ChangXiaoTaxFile")(Out().c_str(), nullptr, 0), 0);
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");

    {
        HeldFile held(List());  // held by another program
        ASSERT_TRUE(held.held());
        EXPECT_EQ(library_.ChangXiaoTaxFile(Out(), List()), 0);
        EXPECT_EQ(library_.ChangJinTaxFile(dir_.File("new.txt"), List()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.File("new.txt")));
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");
}

TEST_F(ExportFrameTest, UncreatableDeclarationAnswersZero) {
    EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("no") + "/dir/out.txt", List()), 0);
    EXPECT_EQ(library_.Find("ChangJinTaxFile")(nullptr, List().c_str(), 0), 0);

    ScratchDir::Write(Out(), "previous\r\n");
    {
        HeldFile held(Out());  // held by another program
        ASSERT_TRUE(held.held());
        EXPECT_EQ(library_.ChangJinTaxFile(Out(), List()), 0);
    }
    EXPECT_EQ(ScratchDir::Read(Out()), "previous\r\n");
}

}  // namespace
