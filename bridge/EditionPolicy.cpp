#include "EditionPolicy.h"

namespace bridge {

std::optional<TaxCardAnswer> FindAnswer(std::span<const TaxCardAnswer> answers, double code) {
    // Compared as numbers, first match wins.
    for (const TaxCardAnswer& answer : answers) {
        if (static_cast<double>(answer.code) == code) return answer;
    }
    return std::nullopt;
}

}  // namespace bridge
