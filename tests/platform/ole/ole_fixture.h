// What the layer's tests share: a private registry file per test, a COM
// apartment on the test's thread, and the example server's path.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "objbase.h"
#include "scratch_dir.h"

namespace corvane::test {

class OleTest : public ::testing::Test {
protected:
    OleTest() : scratch_("ole") {
        registry_ = scratch_.File("registry");
        userRegistry_ = scratch_.File("user-registry");
        ::setenv("CORVANE_REGISTRY", registry_.c_str(), 1);
        ::setenv("CORVANE_USER_REGISTRY", userRegistry_.c_str(), 1);
    }
    void SetUp() override { ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }

    static std::string ExampleServerPath() { return CORVANE_EXAMPLE_SERVER; }

    ScratchDir scratch_;
    std::string registry_;
    std::string userRegistry_;
};

}  // namespace corvane::test
