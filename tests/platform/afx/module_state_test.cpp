#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include <afxwin.h>
#include <gtest/gtest.h>

#include "test_env.h"

namespace {

// The state current on this thread, seen through the application object
// that each test state carries.
struct StateWithApp {
    AFX_MODULE_STATE state;
    CWinApp app{"test", &state};
};

TEST(ModuleStateTest, ManageStateMakesCurrentAndRestoresOnEveryPath) {
    StateWithApp caller;
    StateWithApp callee;
    AFX_MODULE_STATE* const pProcess = AfxGetModuleState();
    AFX_MAINTAIN_STATE2 callerScope(&caller.state);

    {  // normal return
        AFX_MANAGE_STATE(&callee.state);
        EXPECT_EQ(AfxGetModuleState(), &callee.state);
        EXPECT_EQ(AfxGetApp(), &callee.app);
    }
    EXPECT_EQ(AfxGetModuleState(), &caller.state);

    auto failing = [&] {
        AFX_MANAGE_STATE(&callee.state);
        throw std::runtime_error("failed inside");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), &caller.state);
    EXPECT_EQ(AfxGetApp(), &caller.app);

    {  // nested scopes unwind in order
        AFX_MANAGE_STATE(&callee.state);
        {
            AFX_MANAGE_STATE(&caller.state);
            EXPECT_EQ(AfxGetModuleState(), &caller.state);
        }
        EXPECT_EQ(AfxGetModuleState(), &callee.state);
    }
    EXPECT_NE(pProcess, &caller.state);
}

TEST(ModuleStateTest, ProcessStateIsCurrentWhereNoneWasMadeCurrent) {
    AFX_MODULE_STATE* const pProcess = AfxGetModuleState();
    StateWithApp other;
    {
        AFX_MANAGE_STATE(&other.state);
        AFX_MODULE_STATE* pSeenOnOtherThread = nullptr;
        std::thread([&] { pSeenOnOtherThread = AfxGetModuleState(); }).join();
        EXPECT_EQ(pSeenOnOtherThread, pProcess);  // each thread has its own current state
    }
    EXPECT_EQ(AfxGetModuleState(), pProcess);
}

TEST(ModuleStateTest, ApplicationObjectLeavesItsStateWhenDestroyed) {
    AFX_MODULE_STATE state;
    {
        CWinApp app("short-lived", &state);
        EXPECT_EQ(state.m_pCurrentWinApp, &app);
        EXPECT_STREQ(state.m_lpszCurrentAppName, "short-lived");
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    EXPECT_EQ(state.m_pCurrentWinApp, nullptr);
}

// A loaded module has a state of its own, with the application object it
// created at load, and makes it current only for the length of its exports.
// On Windows its resources are in its own image: its state's resource handle
// is the module itself.
TEST(ModuleStateTest, EachModuleHasItsOwnStateAndApplicationObject) {
#if defined(_WIN32)
    const std::string path = corvane::test::BuildDir() + "/tests/afx_probe_module.dll";
#else
    const std::string path = corvane::test::BuildDir() + "/tests/afx_probe_module.so";
#endif
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    auto staticState = reinterpret_cast<AFX_MODULE_STATE* (*)()>(GetProcAddress(module, "ProbeStaticState"));
    auto managedState =
        reinterpret_cast<AFX_MODULE_STATE* (*)(CWinApp**)>(GetProcAddress(module, "ProbeManagedState"));
    auto probeApp = reinterpret_cast<CWinApp* (*)()>(GetProcAddress(module, "ProbeApp"));
    ASSERT_TRUE(staticState && managedState && probeApp);

    AFX_MODULE_STATE* pModuleState = staticState();
    EXPECT_NE(pModuleState, AfxGetStaticModuleState());
    EXPECT_EQ(pModuleState->m_pCurrentWinApp, probeApp());
#if defined(_WIN32)
    EXPECT_EQ(pModuleState->m_hCurrentResourceHandle, module);
    EXPECT_EQ(AfxGetStaticModuleState()->m_hCurrentResourceHandle, GetModuleHandle(nullptr));
#else
    EXPECT_EQ(pModuleState->m_hCurrentResourceHandle, nullptr);  // resources are tables there
#endif

    StateWithApp caller;
    AFX_MANAGE_STATE(&caller.state);
    CWinApp* pAppInside = nullptr;
    EXPECT_EQ(managedState(&pAppInside), pModuleState);
    EXPECT_EQ(pAppInside, probeApp());
    EXPECT_EQ(AfxGetModuleState(), &caller.state);
    EXPECT_EQ(AfxGetApp(), &caller.app);
    FreeLibrary(module);
}

}  // namespace
