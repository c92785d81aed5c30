// The invoices the tax card has issued whose number the bridge could not yet
// write back into this ledger, as the bridge records them in the user's
// registry (HKEY_CURRENT_USER\Software\K470Corvane\PendingIssues; see the
// README). The next issue of such an invoice writes the recorded number back
// without asking the card again; these functions let an operator see them and,
// once settled by hand, remove one.
#pragma once

#include <string>
#include <vector>

namespace ledger {

struct PendingIssue {
    std::string id;      // SBVID
    std::string record;  // "<number>\t<type code>\t<ledger code>", %-escaped
};

// The records of the ledger that connection names; throws _com_error when the
// registry cannot be read.
std::vector<PendingIssue> PendingIssues(const std::string& connection);

// Removes the record of id; answers whether there was one. Throws _com_error
// when the registry cannot be changed.
bool ForgetPendingIssue(const std::string& connection, long id);

}  // namespace ledger
