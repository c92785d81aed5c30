// The layer as an in-process server: once registered, its classes are created
// through COM by ProgID or class, as the bridge and the ledger create them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "adodb.h"
#include "scratch_dir.h"

STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

namespace {

TEST(AdoRegistrationTest, ClassesAreCreatedThroughTheRegistryWhileRegistered) {
    corvane::test::ScratchDir scratch("ado-registration");
    ::setenv("CORVANE_REGISTRY", scratch.File("registry").c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        _ConnectionPtr cn;
        EXPECT_TRUE(FAILED(cn.CreateInstance(u"ADODB.Connection"))) << "not registered yet";

        ASSERT_EQ(DllRegisterServer(), S_OK);
        ASSERT_EQ(cn.CreateInstance(u"ADODB.Connection"), S_OK);
        _RecordsetPtr rs;
        ASSERT_EQ(rs.CreateInstance(__uuidof(Recordset)), S_OK);
        cn->Open(_bstr_t("Provider=SQLite;Data Source=" + scratch.File("ledger.db")), "", "", -1);
        rs->Open("select 41 + 1 as answer", _variant_t(static_cast<IDispatch*>(cn.GetInterfacePtr())),
                 adOpenForwardOnly, adLockReadOnly, adCmdText);
        EXPECT_EQ(static_cast<LONG>(rs->GetFields()->GetItem("answer")->GetValue()), 42);
    }
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    _ConnectionPtr after;
    EXPECT_TRUE(FAILED(after.CreateInstance(u"ADODB.Connection"))) << "unregistered";
    CoUninitialize();
}

}  // namespace
