// clsCorvane as a component, on both editions: its state and properties,
// SetDWInfor, its interfaces and dispatch ids, the type library it carries,
// the server's entry points, exports and registration, and the apartment rule.
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <corvane/comdisp.h>
#include <corvane/olersrc.h>
#include <winreg.h>
#include <corvane/uuid.h>

#include "bridge_module.h"
#include "K470Corvane.h"
#include "recording_tax_card.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace corvane::test {
namespace {

// Every key and value of the registry, one line each.
void DumpKey(HKEY key, const std::string& path, std::set<std::string>& out) {
    // Values come first, as path|name=data with an empty name for a key's default value; then each
    // subkey appears as its own line followed by its contents. Both loops end at the first index
    // that does not return ERROR_SUCCESS.
    for (DWORD i = 0;; ++i) {
        char name[512], data[4096];
        DWORD nameLength = sizeof name, dataLength = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                          &dataLength) != ERROR_SUCCESS)
            break;
        out.insert(path + "|" + name + "=" + data);
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameLength = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Top-level keys carry no leading backslash, so lines read like CLSID\{...}\ProgID|=...,
        // the form the registration test expects.
        const std::string child = path.empty() ? name : path + "\\" + name;
        out.insert(child);
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpKey(sub, child, out);
            RegCloseKey(sub);
        }
    }
}
// A set, so the order of enumeration does not matter and two dumps compare directly.
std::set<std::string> RegistryDump() {
    std::set<std::string> out;
    DumpKey(HKEY_CLASSES_ROOT, "", out);
    return out;
}

// The names a module exports, and whether any of them would keep it loaded.
struct ModuleSymbols {
    std::set<std::string> exported;
    bool unique = false;
};
// Reads a 64-bit ELF file whole and walks every SHT_DYNSYM section with its linked string table,
// collecting each defined symbol's name. Undefined ones, such as the null symbol at index 0 and
// imports, are skipped.
ModuleSymbols ReadExports(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ModuleSymbols symbols;
    // A file too short for the ELF header gives no names.
    if (file.size() < sizeof(Elf64_Ehdr)) return symbols;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // Header s lies at e_shoff + s × sizeof(Elf64_Shdr).
    for (int s = 0; s < header.e_shnum; ++s) {
        Elf64_Shdr section;
        std::memcpy(&section, file.data() + header.e_shoff + s * sizeof section, sizeof section);
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        // sh_link is the index of the section that holds the symbol names.
        std::memcpy(&strings, file.data() + header.e_shoff + section.sh_link * sizeof strings,
                    sizeof strings);
        // sh_size divided by the entry size gives the symbol count; each name is a NUL-terminated
        // string at st_name within the string section.
        for (std::size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + section.sh_offset + i * sizeof symbol, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF) continue;
            // A single STB_GNU_UNIQUE symbol is enough to set unique.
            if (ELF64_ST_BIND(symbol.st_info) == STB_GNU_UNIQUE) symbols.unique = true;
            symbols.exported.insert(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return symbols;
}

// The module is loaded in the constructor and stays loaded for the whole test, so TearDown can ask
// it CanUnloadNow.
class ComponentTest : public testing::TestWithParam<Edition> {
protected:
    ComponentTest() : scratch_("bridge-component"), module_(BridgeModulePath(GetParam())) {}
    // The registry variables are set before COM starts; comReady_ follows CoInitializeEx so that
    // TearDown uninitializes only a started apartment.
    void SetUp() override {
        ::setenv("CORVANE_REGISTRY", scratch_.File("registry").c_str(), 1);
        ::setenv("CORVANE_USER_REGISTRY", scratch_.File("user-registry").c_str(), 1);
        ASSERT_TRUE(module_.Loaded());
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        comReady_ = true;
        ASSERT_EQ(module_.Register(), S_OK);
        ASSERT_EQ(bridge_.CreateInstance(kK470CorvaneProgID), S_OK);
    }
    void TearDown() override {
        // The bridge is released first so that CanUnloadNow can report S_OK.
        bridge_ = nullptr;
        if (!comReady_) return;
        EXPECT_EQ(module_.CanUnloadNow(), S_OK);
        CoUninitialize();
    }

    VARIANT_BOOL SetDWInfor(BSTR bank, BSTR address, std::string& errMsg) {
        // The message starts as a marker text, so a call that leaves errMsg alone returns the
        // marker unchanged.
        _bstr_t message(u"调用前");
        VARIANT_BOOL result = 0;
        EXPECT_EQ(bridge_->SetDWInfor(&bank, &address, &message.GetBSTR(), &result), S_OK);
        errMsg = message.utf8();
        return result;
    }

    ScratchDir scratch_;
    ServerModule module_;
    _clsCorvanePtr bridge_;
    bool comReady_ = false;
};

TEST_P(ComponentTest, ANewObjectHasNoControlAndSalePriceFalse) {
    // The sentinels 7 and 0x1 show that both getters really write their out value.
    VARIANT_BOOL salePrice = 7;
    EXPECT_EQ(bridge_->get_bSalePrice(&salePrice), S_OK);
    EXPECT_EQ(salePrice, VARIANT_FALSE);
    IDispatch* control = reinterpret_cast<IDispatch*>(0x1);
    EXPECT_EQ(bridge_->get_m_ObjTaxCardX(&control), S_OK);
    EXPECT_EQ(control, nullptr);
}

TEST_P(ComponentTest, SalePriceKeepsTheValueAsGiven) {
    // Any 16-bit value is kept as given, not normalised to VARIANT_TRUE.
    for (VARIANT_BOOL value :
         {VARIANT_TRUE, VARIANT_BOOL(1), VARIANT_BOOL(0x7FFF), VARIANT_BOOL(-32768), VARIANT_FALSE}) {
        ASSERT_EQ(bridge_->put_bSalePrice(value), S_OK);
        VARIANT_BOOL read = 0;
        ASSERT_EQ(bridge_->get_bSalePrice(&read), S_OK);
        EXPECT_EQ(read, value);
    }
}

TEST_P(ComponentTest, TheControlIsHeldByOneReferenceWhileAssigned) {
    RecordingTaxCard* first = nullptr;
    RecordingTaxCard* second = nullptr;
    IDispatchPtr a = RecordingTaxCard::Create(&first), b = RecordingTaxCard::Create(&second);

    ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(a), S_OK);
    // Two references: the test's smart pointer and the bridge's.
    EXPECT_EQ(first->References(), 2u);
    IDispatch* got = nullptr;
    ASSERT_EQ(bridge_->get_m_ObjTaxCardX(&got), S_OK);
    EXPECT_EQ(got, a.GetInterfacePtr());
    EXPECT_EQ(first->References(), 3u);  // one more for the caller of get
    got->Release();

    ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(b), S_OK);  // the old one is released
    EXPECT_EQ(first->References(), 1u);
    EXPECT_EQ(second->References(), 2u);
    ASSERT_EQ(bridge_->put_m_ObjTaxCardX(a), S_OK);  // the unlisted plain put assigns as well
    // The plain put replaced the held control: second is back to the test's one reference, and
    // first has the bridge's again.
    EXPECT_EQ(second->References(), 1u);
    EXPECT_EQ(first->References(), 2u);
    // A null assignment releases the held control and leaves none.
    ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(nullptr), S_OK);
    EXPECT_EQ(first->References(), 1u);

    ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(b), S_OK);
    bridge_ = nullptr;  // destroying the object releases the control
    EXPECT_EQ(second->References(), 1u);
}

TEST_P(ComponentTest, SetDWInforNeedsBothTexts) {
    // A null or empty bank or address fails with this fixed text; on success errMsg keeps the
    // marker.
    const std::string missing = "发票保存到金税：本单位的开户银行、地址电话不可以为空！";
    const struct {
        const char16_t* bank;  // nullptr: a null BSTR
        const char16_t* address;
        VARIANT_BOOL result;
        std::string errMsg;
    } cases[] = {
        {u"", u"北京市海淀区", VARIANT_FALSE, missing},
        {u"建设银行", u"", VARIANT_FALSE, missing},
        {nullptr, u"北京市海淀区", VARIANT_FALSE, missing},
        {u"建设银行", nullptr, VARIANT_FALSE, missing},
        {u"", u"", VARIANT_FALSE, missing},
        {u" ", u" ", VARIANT_TRUE, "调用前"},  // blanks are text; nothing is trimmed
        {u"建设银行 1100", u"北京市海淀区 010", VARIANT_TRUE, "调用前"},
    };
    for (const auto& c : cases) {
        // A default _bstr_t holds a null BSTR, which differs from the empty text u"".
        _bstr_t bank = c.bank ? _bstr_t(c.bank) : _bstr_t();
        _bstr_t address = c.address ? _bstr_t(c.address) : _bstr_t();
        std::string errMsg;
        // The streamed texts name the failing case in the test output.
        EXPECT_EQ(SetDWInfor(bank.GetBSTR(), address.GetBSTR(), errMsg), c.result) << bank.utf8();
        EXPECT_EQ(errMsg, c.errMsg) << bank.utf8() << "/" << address.utf8();
    }
}

TEST_P(ComponentTest, AnswersToTheInterfaceAndItsThreeEarlierIdentifiers) {
    IUnknown* expected = nullptr;
    // Each earlier identifier and IDispatch must yield the very pointer of _clsCorvane; an
    // interface the object lacks, such as IClassFactory, gives E_NOINTERFACE.
    ASSERT_EQ(bridge_->QueryInterface(__uuidof(_clsCorvane), reinterpret_cast<void**>(&expected)), S_OK);
    for (const IID& iid : {IID__clsCorvane_v0, IID__clsCorvane_v1, IID__clsCorvane_v2, IID_IDispatch}) {
        IUnknown* answered = nullptr;
        ASSERT_EQ(bridge_->QueryInterface(iid, reinterpret_cast<void**>(&answered)), S_OK);
        EXPECT_EQ(answered, expected);
        answered->Release();
    }
    expected->Release();
    void* none = nullptr;
    EXPECT_EQ(bridge_->QueryInterface(__uuidof(IClassFactory), &none), E_NOINTERFACE);
}

TEST_P(ComponentTest, DispatchIdsAndPropertiesByName) {
    IDispatchPtr object(bridge_);
    const struct {
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {u"SaveBill", 0x60030001},      {u"InvalidBill", 0x60030002}, {u"setdwinfor", 0x60030003},
        {u"m_ObjTaxCardX", 0x40030006}, {u"bSalePrice", 0x40030009},
    };
    // Names match without regard to case, as "setdwinfor" shows, while CheckTaxCard is unknown to
    // dispatch.
    for (const auto& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    LPOLESTR hidden = const_cast<LPOLESTR>(u"CheckTaxCard");
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &hidden, 1, 0, &id), DISP_E_UNKNOWNNAME);

    // Assigned by reference through dispatch; the plain put cannot be reached.
    RecordingTaxCard* control = nullptr;
    IDispatchPtr card = RecordingTaxCard::Create(&control);
    _com_putref_property(object, u"m_ObjTaxCardX", _variant_t(card.GetInterfacePtr()));
    // The bridge holds one reference besides the test's.
    EXPECT_EQ(control->References(), 2u);
    EXPECT_THROW(_com_put_property(object, u"m_ObjTaxCardX", _variant_t(card.GetInterfacePtr())), _com_error);
    _com_put_property(object, u"bSalePrice", _variant_t(true));
    // bSalePrice, unlike m_ObjTaxCardX, is assigned with a plain put.
    const _variant_t salePrice = _com_get_property(object, u"bSalePrice");
    EXPECT_EQ(salePrice.vt, VT_BOOL);
    EXPECT_EQ(salePrice.boolVal, VARIANT_TRUE);
}

TEST_P(ComponentTest, TheStoredTypeLibrary) {
    // The type library is loaded from the server file itself.
    const std::u16string path = static_cast<const OLECHAR*>(_bstr_t(BridgeModulePath(GetParam()).c_str()));
    ITypeLibPtr library;
    ASSERT_EQ(LoadTypeLib(path.c_str(), &library), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_K470Corvane);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    library->ReleaseTLibAttr(attr);
    BSTR name = nullptr;
    ASSERT_EQ(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(_bstr_t(name, false).utf8(), "K470Corvane");

    // The interface: every member at its vtable slot, the plain put left out.
    ITypeInfoPtr info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(__uuidof(_clsCorvane), &info), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&type), S_OK);
    // A dual dispatch interface, so it has vtable slots as well as dispatch ids.
    EXPECT_EQ(type->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    const struct {
        MEMBERID id;
        INVOKEKIND kind;
        int slot;
        SHORT params;
    } members[] = {
        {0x60030001, INVOKE_FUNC, 7, 4},
        {0x60030002, INVOKE_FUNC, 8, 4},
        {0x60030003, INVOKE_FUNC, 9, 4},
        {0x40030006, INVOKE_PROPERTYGET, 10, 1},
        {0x40030006, INVOKE_PROPERTYPUTREF, 12, 1},
        {0x40030009, INVOKE_PROPERTYGET, 13, 1},
        {0x40030009, INVOKE_PROPERTYPUT, 14, 1},
    };
    // Seven functions in the order listed. oVft is the slot times the pointer size, so slot 7 is
    // byte 56 on a 64-bit build; slots 0 to 6 belong to IUnknown and IDispatch, and slot 11 is
    // absent.
    ASSERT_EQ(type->cFuncs, std::size(members));
    info->ReleaseTypeAttr(type);
    for (UINT i = 0; i < std::size(members); ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &func), S_OK);
        EXPECT_EQ(func->memid, members[i].id) << i;
        EXPECT_EQ(func->invkind, members[i].kind) << i;
        // The cast makes the byte offset comparable with oVft, which is a SHORT.
        EXPECT_EQ(func->oVft, static_cast<SHORT>(members[i].slot * sizeof(void*))) << i;
        EXPECT_EQ(func->cParams, members[i].params) << i;
        info->ReleaseFuncDesc(func);
    }

    // The earlier identifiers: hidden aliases. The class: creatable.
    for (const IID& iid : {IID__clsCorvane_v0, IID__clsCorvane_v1, IID__clsCorvane_v2}) {
        ITypeInfoPtr alias;
        ASSERT_EQ(library->GetTypeInfoOfGuid(iid, &alias), S_OK);
        ASSERT_EQ(alias->GetTypeAttr(&type), S_OK);
        EXPECT_EQ(type->typekind, TKIND_ALIAS);
        EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FHIDDEN);
        alias->ReleaseTypeAttr(type);
    }
    ITypeInfoPtr coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(__uuidof(clsCorvane), &coclass), S_OK);
    ASSERT_EQ(coclass->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->typekind, TKIND_COCLASS);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FCANCREATE);
    coclass->ReleaseTypeAttr(type);
}

// The VERSION resource must contain the OLESelfRegister marker, and the dynamic symbols must be
// exactly the four entry points.
TEST_P(ComponentTest, MarkedSelfRegisteringAndExportingOnlyItsEntryPoints) {
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(ReadModuleResource(BridgeModulePath(GetParam()).c_str(), "VERSION", 1, &data, &size), S_OK);
    // The resource bytes are searched as plain text for the marker.
    EXPECT_NE(std::string(reinterpret_cast<char*>(data), size).find("OLESelfRegister"), std::string::npos);
    CoTaskMemFree(data);

    const ModuleSymbols symbols = ReadExports(BridgeModulePath(GetParam()));
    EXPECT_EQ(symbols.exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                                       "DllRegisterServer", "DllUnregisterServer"}));
    EXPECT_FALSE(symbols.unique) << "a unique symbol would keep the server loaded";
}

TEST_P(ComponentTest, TheClassFactory) {
    IClassFactoryPtr factory;
    void* none = nullptr;
    // A CLSID the server does not serve.
    const CLSID other = corvane::ole::GuidFromLiteral("00000000-1111-2222-3333-444444444444");
    EXPECT_EQ(module_.GetClassObject(other, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(
        module_.GetClassObject(__uuidof(clsCorvane), IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);

    // Every object is new and independent.
    _clsCorvanePtr first, second;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(_clsCorvane), reinterpret_cast<void**>(&first)),
              S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(_clsCorvane), reinterpret_cast<void**>(&second)),
              S_OK);
    // Distinct objects with separate state: setting one's bSalePrice leaves the other's false.
    EXPECT_NE(first, second);
    first->put_bSalePrice(VARIANT_TRUE);
    VARIANT_BOOL salePrice = VARIANT_TRUE;
    second->get_bSalePrice(&salePrice);
    EXPECT_EQ(salePrice, VARIANT_FALSE);
    // Aggregation is refused.
    EXPECT_EQ(factory->CreateInstance(bridge_, IID_IUnknown, &none), CLASS_E_NOAGGREGATION);

    // Unloadable only when no object is alive and no lock is held.
    bridge_ = nullptr;
    first = nullptr;
    // second is still alive.
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    second = nullptr;
    // With every object gone, only the lock should keep the server.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory = nullptr;
    // The lock keeps the server even with no object and no factory left.
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    // A fresh factory is fetched only to undo the lock.
    ASSERT_EQ(
        module_.GetClassObject(__uuidof(clsCorvane), IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_P(ComponentTest, UnregistrationRemovesWhatRegistrationWrote) {
    // Registration is compared in a registry file of its own, so the dump taken before holds
    // nothing of SetUp's registration.
    const std::string registry = scratch_.File("fresh-registry");
    ::setenv("CORVANE_REGISTRY", registry.c_str(), 1);
    const std::set<std::string> before = RegistryDump();
    ASSERT_EQ(module_.Register(), S_OK);
    const std::set<std::string> registered = RegistryDump();
    const std::string clsid = "CLSID\\{3C3FAF9B-1B70-4102-BCEB-00FC3E971ECB}";
    // Each expected line uses DumpKey's form: key path, a bar, the value name (empty for the
    // default value) and its data; lines with no bar are keys.
    for (const std::string& line : {
             clsid + "\\InprocServer32|=" + BridgeModulePath(GetParam()),
             clsid + "\\InprocServer32|ThreadingModel=Apartment",
             clsid + "\\ProgID|=K470Corvane.clsCorvane",
             clsid + "\\TypeLib|={100FDF10-C3A6-4BB9-8293-EB70608335EA}",
             std::string("K470Corvane.clsCorvane\\CLSID|={3C3FAF9B-1B70-4102-BCEB-00FC3E971ECB}"),
             std::string("TypeLib\\{100FDF10-C3A6-4BB9-8293-EB70608335EA}\\1.0|=K470Corvane"),
             std::string("Interface\\{B1C3B4BC-4B05-44F3-928F-3361B9CF6563}|=_clsCorvane"),
             std::string("Interface\\{0C8142F4-6AFB-44FC-84AD-4D3B56572F94}"),
             std::string("Interface\\{FC683740-18B3-4F7C-9287-88D2032EC2F3}"),
             std::string("Interface\\{82A6719A-1633-4422-BC0E-15F4E557E042}"),
         }) {
        EXPECT_TRUE(registered.count(line)) << line;
    }
    ASSERT_EQ(module_.Unregister(), S_OK);
    std::set<std::string> after = RegistryDump();
    // Unregistration may leave these top-level keys, so they are dropped before comparing with the
    // dump from before registration.
    for (const char* parent : {"CLSID", "TypeLib", "Interface"}) after.erase(parent);  // shared parents
    // What remains must match that earlier dump line for line.
    EXPECT_EQ(after, before);
    CLSID clsid_ = {};
    // The ProgID no longer resolves to a class.
    EXPECT_EQ(CLSIDFromProgID(kK470CorvaneProgID, &clsid_), CO_E_CLASSSTRING);
}

TEST_P(ComponentTest, CreatedByProgIdAfterTheRegistrationTool) {
    const std::string registry = scratch_.File("tool-registry");
    ::setenv("CORVANE_REGISTRY", registry.c_str(), 1);
    // The tool runs through the shell with the server path single-quoted and its output discarded;
    // /u unregisters.
    const std::string tool = BuildDir() + "/bin/corvane-regsvr ";
    const std::string server = "'" + BridgeModulePath(GetParam()) + "' >/dev/null";
    // std::system returns 0 when the tool exits with status 0.
    ASSERT_EQ(std::system((tool + server).c_str()), 0);
    _clsCorvanePtr created;
    EXPECT_EQ(created.CreateInstance(kK470CorvaneProgID), S_OK);
    created = nullptr;
    // Once the tool has unregistered the server, the ProgID can no longer create the object.
    ASSERT_EQ(std::system((tool + "/u " + server).c_str()), 0);
    EXPECT_EQ(created.CreateInstance(kK470CorvaneProgID), CO_E_CLASSSTRING);
}

// The object belongs to the thread that made it.
TEST_P(ComponentTest, ACallFromAnotherThreadIsRefused) {
    // Both start as S_OK, so an unset result would fail the checks; the thread never initializes
    // COM.
    HRESULT vtable = S_OK, dispatch = S_OK;
    std::thread other([&] {
        VARIANT_BOOL salePrice = 0;
        vtable = bridge_->get_bSalePrice(&salePrice);
        _Connection* none = nullptr;
        LONG id = 1;
        _bstr_t message;
        VARIANT_BOOL result = 0;
        // SaveBill is tried only if the getter was not already refused, so vtable keeps the first
        // refusal.
        if (SUCCEEDED(vtable)) vtable = bridge_->SaveBill(&none, &id, &message.GetBSTR(), &result);
        LPOLESTR name = const_cast<LPOLESTR>(u"bSalePrice");
        DISPID id2 = 0;
        dispatch = bridge_->GetIDsOfNames(IID_NULL, &name, 1, 0, &id2);
    });
    other.join();
    // Both the vtable path and the dispatch path check the calling thread.
    EXPECT_EQ(vtable, RPC_E_WRONG_THREAD);
    EXPECT_EQ(dispatch, RPC_E_WRONG_THREAD);
}

// Each edition runs the whole suite, named by EditionName.
INSTANTIATE_TEST_SUITE_P(, ComponentTest, testing::Values(Edition::Current, Edition::Earlier),
                         [](const auto& info) { return EditionName(info.param); });

}  // namespace
}  // namespace corvane::test
