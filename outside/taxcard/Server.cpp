// TaxCardX.so: the tax card as an in-process automation server. It carries
// its type library (TaxCardX, class TaxCard) and registers itself under the
// ProgID "TaxCardX.TaxCard" with corvane-regsvr.
#include <corvane/comobject.h>
#include <corvane/olersrc.h>
#include <corvane/uuid.h>

#include "TaxCard.h"

namespace {

constexpr const DISPINTERFACEINFO* kInterfaces[] = {&taxcard::kTaxCardInterface};
constexpr COCLASSINFO kClasses[] = {DispCoClass<taxcard::TaxCard>(u"TaxCard", taxcard::kTaxCardInterface)};
// The library's name and the class's make the ProgID.
constexpr TYPELIBINFO kLibrary =
    DispTypeLib(corvane::ole::GuidFromLiteral("1B9FA5EE-F20A-471F-8974-11AB5D78106D"), 1, 0, u"TaxCardX",
                kInterfaces, kClasses, u"TaxCardX: a tax-card simulator");

CORVANE_TYPELIB_RESOURCE(kLibrary);
CORVANE_SELFREGISTER_RESOURCE();

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return CoServerGetClassObject<taxcard::TaxCard>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return CoServerCanUnloadNow(); }

STDAPI DllRegisterServer() {
    return CoRegisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() {
    return CoUnregisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}
