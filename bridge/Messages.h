// The texts the bridge leaves in errMsg for the user, exactly as the ledger
// application shows them.
#pragma once

#include <string_view>

namespace bridge::message {

// SetDWInfor: the seller's bank or address text is empty.
inline constexpr std::u16string_view kSellerDataMissing =
    u"发票保存到金税：本单位的开户银行、地址电话不可以为空！";
// CheckTaxCard: no tax-card control is assigned.
inline constexpr std::u16string_view kNoTaxCard = u"创建TaxCardX组件实例失败,程序将被终止。";

// SaveBill: the invoice is not ready to issue, or has no lines.
inline constexpr std::u16string_view kIssueNotFound =
    u"找不到需要保存的发票（可能已经被作废或者已经保存到金税或者不是专用发票），无法保存到金税";
inline constexpr std::u16string_view kIssueNoLines =
    u"找不到需要保存的发票（可能已经被作废），无法保存到金税";

// SaveBill: the tax card issued this invoice in an earlier call whose
// write-back failed, but the invoice's own code has changed since; the text is
// followed by the card's number and kIssuedEarlierTail.
inline constexpr std::u16string_view kIssuedEarlierHead = u"金税:此发票已开具（号码";
inline constexpr std::u16string_view kIssuedEarlierTail = u"），但单据号已改变，未写回，请核对后处理";

// InvalidBill: the invoice is not voided in the ledger or was never issued.
inline constexpr std::u16string_view kVoidNotFound =
    u"Belmora软件中找不到需要作废的发票（可能已经被删除或者尚未保存到金税），无法保存到金税";

// A return code that no table knows.
inline constexpr std::u16string_view kUnknownAnswer = u"金税:未知错误";

}  // namespace bridge::message
