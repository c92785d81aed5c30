// The rate from two arbitrary tokens: the same two decimals as strtod and
// snprintf("%.2f") give, and always 0 or within [0.005, 1.005]; the rate of
// the same tokens inside a padded line is the same, and so is its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ListRate.h"
#include "ListScan.h"
#include "list_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is amount, a NUL byte, tax; each as an exact-size buffer.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string amountText = input.substr(0, split);
    const std::string taxText = split == std::string::npos ? std::string() : input.substr(split + 1);
    std::vector<char> amount(amountText.begin(), amountText.end());
    std::vector<char> tax(taxText.begin(), taxText.end());

    const double rate = ListRate(amount.data(), amount.size(), tax.data(), tax.size());
    if (!(rate == 0.0 || (rate >= 0.005 && rate <= 1.005))) std::abort();
    char szRate[RATE_TEXT_SIZE];
    const int n = FormatRate(rate, szRate);
    if (std::string(szRate, static_cast<std::size_t>(n)) !=
        corvane::reference::RateText(amountText, taxText)) {
        std::abort();
    }

    // Tokens inside a padded line, followed by digits that would change the
    // number if they were read: the same rate. Bytes of the slack stay
    // unaddressable to AddressSanitizer beyond LIST_TOKEN_SIZE.
    auto padded = [](const std::string& text) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.resize(text.size() + LIST_TOKEN_SIZE, '7');
        return bytes;
    };
    const std::vector<char> paddedAmount = padded(amountText);
    const std::vector<char> paddedTax = padded(taxText);
    const double paddedRate =
        ListRatePadded(paddedAmount.data(), amountText.size(), paddedTax.data(), taxText.size());
    if (!(paddedRate == rate || (paddedRate != paddedRate && rate != rate))) std::abort();
    char szPadded[RATE_TEXT_SIZE];
    const int nPadded = FormatListRatePadded(paddedAmount.data(), amountText.size(), paddedTax.data(),
                                             taxText.size(), szPadded);
    if (std::string(szPadded, static_cast<std::size_t>(nPadded)) !=
        std::string(szRate, static_cast<std::size_t>(n)))
        std::abort();
    return 0;
}
