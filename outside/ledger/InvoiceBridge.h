// The invoice bridge as the ledger drives it: created by its ProgID through
// the registry, handed the tax-card simulator, and called late-bound by name
// with its parameters by reference, one invoice at a time.
#pragma once

#include <adodb.h>
#include <comdef.h>

#include <string>

#include "LedgerOptions.h"

namespace ledger {

inline constexpr const OLECHAR* kBridgeProgId = u"K470Corvane.clsCorvane";
inline constexpr const OLECHAR* kTaxCardProgId = u"TaxCardX.TaxCard";

struct CallAnswer {
    bool answeredTrue = false;
    std::string message;     // errMsg after the call, UTF-8
    std::string cardReason;  // when the message reports the card's refusal: the card's own reason
};

class InvoiceBridge {
public:
    // Creates the bridge and the simulator, assigns the simulator to the bridge
    // by reference and sets bSalePrice; throws _com_error when either cannot
    // be created.
    explicit InvoiceBridge(const LedgerOptions& options);

    CallAnswer SetDWInfor(const std::string& bankAccount, const std::string& addressPhone);
    CallAnswer SaveBill(_Connection* connection, long id);
    CallAnswer InvalidBill(_Connection* connection, long id);

private:
    CallAnswer CallInvoiceMethod(const OLECHAR* method, _Connection* connection, long id);
    // Reads the result and errMsg of a call; a call that fails as a whole
    // answers False with the failure's description.
    CallAnswer Answer(const _variant_t& result, const _bstr_t& errMsg);

    IDispatchPtr bridge_;
    IDispatchPtr card_;
};

}  // namespace ledger
