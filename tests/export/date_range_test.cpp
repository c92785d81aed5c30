/*
 * Checks CDateRange::Holds against std::string::compare for every start and end bound paired with
 * each date, so the range must match a plain byte comparison that includes both ends.
 */
#include <string>

#include <gtest/gtest.h>

#include "DateRange.h"

namespace {

// The range orders dates as their bytes do, unsigned, a shorter text before
// a longer one it begins: whether bounds and date have eight bytes or not,
// and whatever bytes they hold.
TEST(DateRange, HoldsWhatLiesBetweenItsBoundsByteByByte) {
    const std::string bounds[] = {"20060101",
                                  "20061231",
                                  "2006",
                                  "200601010",
                                  "",
                                  "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                                  "2006\x80"
                                  "101",
                                  "20060100"};
    // "2006\x7F101" falls below and "2006\xFF101" above the bound "2006\x80101" only when bytes
    // compare unsigned.
    const std::string dates[] = {"20060101",
                                 "20061231",
                                 "20060615",
                                 "20051231",
                                 "20070101",
                                 "2006123",
                                 "200612310",
                                 "2006\xFF"
                                 "101",
                                 "2006\x7F"
                                 "101",
                                 "",
                                 "20060100",
                                 "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                                 "00000000"};
    for (const std::string& start : bounds) {
        // Pairs where start comes after end, such as "20061231" to "20060101", expect no date to
        // be held.
        for (const std::string& end : bounds) {
            // Bounds are passed as NUL-terminated text, while each date below goes with its
            // explicit length.
            const CDateRange range(start.c_str(), end.c_str());
            for (const std::string& date : dates) {
                // For example, "2006123" lies within "2006" to "20061231", because each shorter
                // text is a prefix of the longer one after it.
                const bool expected = start.compare(date) <= 0 && date.compare(end) <= 0;
                EXPECT_EQ(range.Holds(date.data(), date.size()), expected)
                    << "\"" << date << "\" in \"" << start << "\" to \"" << end << "\"";
            }
        }
    }
}

}  // namespace
