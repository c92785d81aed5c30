// The example server end to end: registration and unregistration, creation
// by ProgID and CLSID, activation errors, unloading, late-bound calls with
// every value kind, errors with their description, and the apartment rule.
#include <dlfcn.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ExampleAccount.h"
#include "comdef.h"
#include <corvane/comdisp.h>
#include "olectl.h"
#include "ole_fixture.h"
#include "value_object.h"
#include "winreg.h"
#include <corvane/uuid.h>
#include <corvane/selfreg.h>

// Declares IExampleAccountPtr, the smart pointer used by Create and the tests below. It holds one
// reference and releases it when it goes out of scope.
_COM_SMARTPTR_TYPEDEF(IExampleAccount, __uuidof(IExampleAccount));

namespace {

using corvane::test::OleTest;
using corvane::test::ScratchDir;

// Registers the example server by calling its own DllRegisterServer.
class ServerTest : public OleTest {
protected:
    // Every test starts with the example server registered. An ASSERT that fails here stops the
    // test before its body runs.
    void SetUp() override {
        OleTest::SetUp();
        // RTLD_LOCAL keeps the server's symbols out of the global namespace. The handle is needed
        // only to look up the two registration entry points by name, and TearDown closes it.
        module_ = ::dlopen(ExampleServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module_) << ::dlerror();
        registerServer_ = reinterpret_cast<LPFNREGISTERSERVER>(::dlsym(module_, DLLREGISTERSERVER_NAME));
        unregisterServer_ = reinterpret_cast<LPFNREGISTERSERVER>(::dlsym(module_, DLLUNREGISTERSERVER_NAME));
        ASSERT_TRUE(registerServer_ && unregisterServer_);
        // Registration is run by the test, and its S_OK is checked, so a test body can unregister
        // and register again through the stored function pointers.
        ASSERT_EQ(S_OK, registerServer_());
    }
    void TearDown() override {
        // module_ is null when dlopen failed, or after TheServerIsUnloadedAfterTheLastRelease has
        // closed the handle itself and reset it.
        if (module_) ::dlclose(module_);
        OleTest::TearDown();
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot appear in a function that returns a
    // value. On failure the pointer comes back null, and callers check it.
    static IExampleAccountPtr Create() {
        IExampleAccountPtr account;
        EXPECT_EQ(S_OK, account.CreateInstance(u"CorvaneExample.clsExampleAccount"));
        return account;
    }
    // RTLD_NOLOAD returns a handle only if the library is already mapped; it never loads it. The
    // handle it returns still counts as a reference, so it is closed at once to keep this check
    // from holding the server in memory.
    static bool ServerLoaded(const std::string& path) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) ::dlclose(handle);
        return handle != nullptr;
    }

    void* module_ = nullptr;
    LPFNREGISTERSERVER registerServer_ = nullptr;
    LPFNREGISTERSERVER unregisterServer_ = nullptr;
};

// Reads one string value under HKEY_CLASSES_ROOT. The empty value name reads the key's default
// value. The markers "<no key>" and "<no value>" make a missing entry show up as a readable
// mismatch in the test output.
std::string Read(const std::string& key, const char* value = "") {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<no key>";
    char buffer[512];
    DWORD size = sizeof buffer;
    LONG status = RegQueryValueExA(handle, value, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(handle);
    // The size that is returned includes the terminating NUL, so size - 1 drops it. For example,
    // "Apartment" is answered with size 10 and gives a 9-character string.
    return status == ERROR_SUCCESS ? std::string(buffer, size - 1) : "<no value>";
}

TEST_F(ServerTest, RegistrationWritesClassProgIdTypeLibraryAndInterfaces) {
    const std::string clsid = "CLSID\\{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10}";
    EXPECT_EQ("clsExampleAccount", Read(clsid));
    // The path the server was loaded by, as given, not the file it resolves to.
    const std::string loadedBy = ExampleServerPath();
    // The default value of InprocServer32 must equal the path string passed to dlopen.
    EXPECT_EQ(loadedBy, Read(clsid + "\\InprocServer32"));
    EXPECT_EQ("Apartment", Read(clsid + "\\InprocServer32", "ThreadingModel"));
    EXPECT_EQ("CorvaneExample.clsExampleAccount", Read(clsid + "\\ProgID"));
    EXPECT_EQ("{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10}", Read("CorvaneExample.clsExampleAccount\\CLSID"));
    const std::string lib = "TypeLib\\{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A00}\\1.0";
    EXPECT_EQ("CorvaneExample", Read(lib));
    EXPECT_EQ(loadedBy, Read(lib + "\\0\\win32"));
    // Each of the three interface identifiers must point back to the same type library, at version
    // 1.0.
    for (const char* iid :
         {"{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A01}", "{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A02}",
          "{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A03}"}) {
        EXPECT_EQ("{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A00}",
                  Read(std::string("Interface\\") + iid + "\\TypeLib"));
        EXPECT_EQ("1.0", Read(std::string("Interface\\") + iid + "\\TypeLib", "Version"));
    }
}

TEST_F(ServerTest, UnregistrationRemovesEveryKeyItWroteAndNothingElse) {
    // Unregisters first, so that empty is a snapshot with none of the server's keys. Later
    // snapshots are compared as a whole, which catches any key left behind or removed by mistake.
    ASSERT_EQ(S_OK, unregisterServer_());
    const std::string empty = ScratchDir::Read(registry_);
    // Adds two keys the server never writes, one under Interface and one with a CLSID subkey, so
    // the test can show that unregistration leaves keys it did not create.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, "Interface\\{OTHER}", REG_SZ, "kept", 0));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, "Unrelated.Thing\\CLSID", REG_SZ, "{X}", 0));
    const std::string before = ScratchDir::Read(registry_);
    ASSERT_EQ(S_OK, registerServer_());
    EXPECT_NE(before, ScratchDir::Read(registry_));
    ASSERT_EQ(S_OK, unregisterServer_());
    EXPECT_EQ(before, ScratchDir::Read(registry_));
    // The snapshot taken without the server contains no '{', so no key named after a GUID is left
    // behind.
    EXPECT_EQ(std::string::npos, empty.find('{')) << empty;  // only the shared parent keys stay
    EXPECT_EQ(S_OK, unregisterServer_());                    // twice is harmless
}

TEST_F(ServerTest, CreatesByProgIdAndByClsid) {
    IExampleAccountPtr byProgId = Create();
    ASSERT_TRUE(byProgId);
    // Constructing the smart pointer from a CLSID creates the object through the class identifier
    // instead of the ProgID.
    IExampleAccountPtr byClsid(__uuidof(clsExampleAccount));
    ASSERT_TRUE(byClsid);
    EXPECT_NE(byProgId.GetInterfacePtr(), byClsid.GetInterfacePtr());  // independent objects
    // The earlier interface identifiers lead to the same interface.
    IUnknown* earlier = nullptr;
    // The older interface identifier must answer the very same pointer as the current interface,
    // not a separate wrapper.
    ASSERT_EQ(S_OK, byProgId->QueryInterface(kExampleAccountV1, reinterpret_cast<void**>(&earlier)));
    EXPECT_EQ(static_cast<IUnknown*>(byProgId.GetInterfacePtr()), earlier);
    earlier->Release();
    CLSID clsid;
    // The ProgID lookup ignores case: differently cased text finds the class, while
    // ProgIDFromCLSID answers the registered spelling.
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"corvaneexample.CLSEXAMPLEACCOUNT", &clsid));
    EXPECT_EQ(__uuidof(clsExampleAccount), clsid);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(S_OK, ProgIDFromCLSID(clsid, &progId));
    EXPECT_EQ(std::u16string(u"CorvaneExample.clsExampleAccount"), progId);
    // The ProgID string comes from the task allocator, so it is freed with CoTaskMemFree.
    CoTaskMemFree(progId);
}

TEST_F(ServerTest, ActivationErrors) {
    IUnknown* object = nullptr;
    CLSID clsid;
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"No.Such.Class", &clsid));
    // This identifier is never written by the server's registration.
    const CLSID unknown = corvane::ole::GuidFromLiteral("6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1AFF");
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                    reinterpret_cast<void**>(&object)));
    // A class registered against the example server, which does not make it.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueA(HKEY_CLASSES_ROOT, "CLSID\\{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1AFF}\\InprocServer32",
                           REG_SZ, ExampleServerPath().c_str(), 0));
    // The server loads, but its class object does not know this CLSID. The result is
    // CLASS_E_CLASSNOTAVAILABLE, and the out pointer stays null.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER,
                                                          IID_IUnknown, reinterpret_cast<void**>(&object)));
    EXPECT_EQ(nullptr, object);
    // A server file that is gone.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueA(HKEY_CLASSES_ROOT, "CLSID\\{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1AFF}\\InprocServer32",
                           REG_SZ, scratch_.File("Gone.so").c_str(), 0));
    // The path points into the scratch directory at a file that is never created.
    EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                 reinterpret_cast<void**>(&object)));
    IErrorInfoPtr info;
    // The failed activation also leaves an error object, and its description names the missing
    // file.
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    BSTR description = nullptr;
    info->GetDescription(&description);
    // Passing false makes _bstr_t take over the description, so it is freed at the end of the
    // statement.
    EXPECT_NE(std::string::npos, _bstr_t(description, false).utf8().find("Gone.so"));
    // Aggregation is refused.
    IClassFactoryPtr factory;
    ASSERT_EQ(S_OK, CoGetClassObject(__uuidof(clsExampleAccount), CLSCTX_INPROC_SERVER, nullptr,
                                     IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // Any non-null outer unknown makes the call an aggregation request, which the factory refuses.
    IUnknownPtr outer = Create();
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object)));
}

TEST_F(ServerTest, AThreadWithoutCoInitializeCannotCreate) {
    HRESULT hr = S_OK;
    // hr is captured by reference. It is read only after join, so there is no race.
    std::thread([&] {
        IUnknown* object = nullptr;
        hr = CoCreateInstance(__uuidof(clsExampleAccount), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&object));
    }).join();
    EXPECT_EQ(CO_E_NOTINITIALIZED, hr);
}

TEST_F(ServerTest, ObjectsAreUsedOnTheThreadThatCreatedThem) {
    IExampleAccountPtr account = Create();
    // A raw copy with no AddRef. account keeps the object alive, because the thread is joined
    // before account goes out of scope.
    IDispatch* shared = account;
    HRESULT invoke = S_OK, names = S_OK;
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        _variant_t result;
        // The object lives in the creating thread's apartment, so a call from another apartment
        // thread is refused, both for Invoke and for GetIDsOfNames.
        invoke =
            shared->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        LPOLESTR name[] = {const_cast<LPOLESTR>(u"Text")};
        DISPID id;
        names = shared->GetIDsOfNames(IID_NULL, name, 1, 0, &id);
        CoUninitialize();
    }).join();
    EXPECT_EQ(RPC_E_WRONG_THREAD, invoke);
    EXPECT_EQ(RPC_E_WRONG_THREAD, names);
    // _com_get_property throws _com_error on failure, so no exception means the call succeeded on
    // the home thread.
    EXPECT_NO_THROW(_com_get_property(account, u"Text"));  // still fine at home
}

TEST_F(ServerTest, TheServerIsUnloadedAfterTheLastRelease) {
    ::dlclose(module_);  // the test's own handle; activation loads the server on its own
    // Reset so that TearDown does not close this handle a second time.
    module_ = nullptr;
    const std::string path = ExampleServerPath();
    {
        IExampleAccountPtr account = Create();
        ASSERT_TRUE(account);
        EXPECT_TRUE(ServerLoaded(path));
        CoFreeUnusedLibraries();
        // CoFreeUnusedLibraries must not unload a server while one of its objects is alive.
        EXPECT_TRUE(ServerLoaded(path));  // an object is alive
    }
    // The account was released when the scope ended, so now the library may be unloaded.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded(path));
    // Creating after the unload must map the server again.
    IExampleAccountPtr again = Create();  // loaded anew
    EXPECT_TRUE(again);
}

TEST_F(ServerTest, ReferenceCountsBalance) {
    IExampleAccountPtr account = Create();
    IDispatchPtr partner = ValueObject::Make(_variant_t(LONG{5}));
    // AddRef followed by Release leaves the count unchanged. Release answers the count after it,
    // which is the current count.
    auto count = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    const ULONG accountRefs = count(account), partnerRefs = count(partner);
    // Three rounds of put, get and an unrelated get, so any reference leaked per call would show
    // up as a surplus. got releases its reference at the end of each round.
    for (int i = 0; i < 3; ++i) {
        _com_putref_property(account, u"Partner", _variant_t(partner.GetInterfacePtr()));
        _variant_t got = _com_get_property(account, u"Partner");
        _com_get_property(account, u"Text");
    }
    // After three putrefs of the same partner, the account holds exactly one reference.
    EXPECT_EQ(partnerRefs + 1, count(partner));  // the account holds one
    // Putting a null reference must release the partner the account held.
    _com_putref_property(account, u"Partner", _variant_t(static_cast<IDispatch*>(nullptr)));
    EXPECT_EQ(partnerRefs, count(partner));
    EXPECT_EQ(accountRefs, count(account));
}

}  // namespace
