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

// SaveBill: an earlier call asked the card to issue this invoice and did not
// learn its answer (the process died, hung or was killed in between): the
// card may hold it. It is not asked again; someone looks on the card.
inline constexpr std::u16string_view kIssueOutcomeUnknown =
    u"此发票上次保存到金税的结果未知（金税卡上可能已经开具），请在金税卡上核对后处理，未再次保存到金税";

// SaveBill: the card issued this invoice in an earlier call, but answered a
// number or type code that the ledger cannot take; followed by what it
// answered and kIssuedUnusableTail.
inline constexpr std::u16string_view kIssuedUnusableHead = u"金税:此发票已开具（";
inline constexpr std::u16string_view kIssuedUnusableTail =
    u"），但号码或类别代码无法写入单据，未写回，请核对后处理";

// SaveBill: the record that must precede the card's issue cannot be written;
// the text is followed by the reason and kRecordUnwritableTail. The card has
// not been asked.
inline constexpr std::u16string_view kRecordUnwritableHead = u"无法写入开票记录（";
inline constexpr std::u16string_view kRecordUnwritableTail = u"），未保存到金税";

// InvalidBill: the invoice is not voided in the ledger or was never issued.
inline constexpr std::u16string_view kVoidNotFound =
    u"Belmora软件中找不到需要作废的发票（可能已经被删除或者尚未保存到金税），无法保存到金税";

// A return code that no table knows.
inline constexpr std::u16string_view kUnknownAnswer = u"金税:未知错误";

}  // namespace bridge::message
