// ChangXiaoTaxDb through the declaration client where no window can be
// shown: the date dialog cannot be created and the caller's range stands.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tax_db_client.h"

namespace {

using corvane::test::ScratchDir;
using corvane::test::TaxDbClientTest;

TEST_F(TaxDbClientTest, WithoutADisplayTheCallersRangeStands) {
    const corvane::test::ProgramRun run = Declare(TabiniDirectory(), db_, nullptr);
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(ScratchDir::Read(out_),
              "Corvane_XiaoXiang\r\n20060201\r\nB\t00000002\t20060201\t1\t1\t1\tx\t1\t\t\r\n");
    EXPECT_FALSE(std::filesystem::exists(Scratch("cv.db")));
    EXPECT_FALSE(std::filesystem::exists(Scratch("cv.txt")));
}

}  // namespace
