// The per-line work of the list conversions, one piece at a time, for
// profiling: the scan, the date rule, the rate with its formatting, and a
// whole row appended to the body of each conversion.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ListConversion.h"
#include "ListDate.h"
#include "ListRate.h"
#include "ListScan.h"

namespace {

// Rows as corvane-listgen writes them (GBK names, short and long dates).
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = {
        "1        3200051140    10000001    060118      320117684482993       "
        "\xD0\xEC\xD6\xDD\xBA\xBA\xD4\xB4\xC3"
        "\xBA\xCC\xBF\xBE\xAD\xCF\xFA            33744.68     5736.60  \xC0\xEE\xC7\xBF",
        "#2       3200052130    10000002    20060107    320129043221702       "
        "\xCB\xD5\xD6\xDD\xBA\xE3\xB4\xEF\xBB"
        "\xFA\xD0\xB5\xD6\xC6\xD4\xEC\xB3\xA7          37309.93     6342.69  \xC0\xEE\xC7\xBF",
        "3        3200052130    10000003    60116       320128103369054       "
        "\xC4\xCF\xCD\xA8\xBB\xAA\xD2\xEA\xB7"
        "\xC4\xD6\xAF\xC6\xB7              -41427.73    -7042.71  \xD5\xC5\xCE\xB0",
        "4        3200051140    10000004    060126      320172857940537       "
        "\xB3\xA3\xD6\xDD\xCC\xEC\xC4\xFE\xCE"
        "\xE5\xBD\xF0\xBD\xBB\xB5\xE7            18710.98     1122.66  \xD6\xDC\xC3\xF4",
    };
    return lines;
}

void BM_ScanListLine(benchmark::State& state) {
    LIST_ROW row;
    std::size_t i = 0;
    for (auto _ : state) {
        // The index cycles 0, 1, 2, 3, 0, … through the four rows via `i++ & 3` (i = 5 gives row
        // 1), so the mask only fits a row count of four.
        const std::string& line = Lines()[i++ & 3];
        benchmark::DoNotOptimize(ScanListLine(line.data(), line.size(), row));
        // ClobberMemory makes the filled row count as observed, so the scan cannot be dropped as
        // having no effect.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanListLine);

// The scan of a line inside the buffer the list is read into.
void BM_ScanPaddedListLine(benchmark::State& state) {
    std::vector<std::string> padded;
    // Each row gets LIST_LINE_SLACK blanks appended, but the length passed below is the unpadded
    // Lines()[k].size(), so the slack lies beyond the line as it would in the read buffer.
    for (const std::string& line : Lines()) padded.push_back(line + std::string(LIST_LINE_SLACK, ' '));
    LIST_SPANS spans;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 3;
        benchmark::DoNotOptimize(ScanPaddedListLine(padded[k].data(), Lines()[k].size(), spans));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanPaddedListLine);

void BM_NormalizeListDate(benchmark::State& state) {
    // Four spellings of different lengths (6, 8, 5 and 6 characters), taken in turn, so the rule's
    // branches for each length are all timed.
    static const char* const kDates[] = {"060118", "20060107", "60116", "991231"};
    std::size_t i = 0;
    for (auto _ : state) {
        char szDate[LIST_TOKEN_SIZE];
        const char* date = kDates[i++ & 3];
        const int n = static_cast<int>(std::strlen(date));
        // Each call gets its own writable copy of n + 1 bytes, the terminator included, so every
        // iteration starts from the same text as the last time this date came round.
        std::memcpy(szDate, date, static_cast<std::size_t>(n) + 1);
        benchmark::DoNotOptimize(NormalizeListDate(szDate, n));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NormalizeListDate);

void BM_RateAndFormat(benchmark::State& state) {
    static const char* const kAmounts[] = {"33744.68", "37309.93", "-41427.73", "18710.98"};
    static const char* const kTaxes[] = {"5736.60", "6342.69", "-7042.71", "1122.66"};
    std::size_t i = 0;
    for (auto _ : state) {
        // Amount and tax share the index k, so each pair stays together, e.g. k = 2 takes
        // -41427.73 with -7042.71.
        const std::size_t k = i++ & 3;
        char szRate[RATE_TEXT_SIZE];
        const double rate =
            ListRate(kAmounts[k], std::strlen(kAmounts[k]), kTaxes[k], std::strlen(kTaxes[k]));
        benchmark::DoNotOptimize(FormatRate(rate, szRate));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RateAndFormat);

// Records are dropped once built.
class CNoSink : public IListRecordSink {
public:
    // Delivered records are discarded, so only building and delivering them is timed.
    void OnRecords(const char*, std::size_t) override {}
};

// A whole row: scanned, its record built, delivered a piece at a time.
template <class Conversion>
void BM_BuildLine(benchmark::State& state) {
    std::vector<std::string> padded;
    for (const std::string& line : Lines()) padded.push_back(line + std::string(LIST_LINE_SLACK, ' '));
    Conversion conversion;
    CListRecords records;
    CNoSink sink;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 3;
        conversion.BuildLine(records, padded[k].data(), Lines()[k].size());
        // Delivery runs once per 1024 rows (when i reaches 1024, 2048, …), so its cost is spread
        // over those rows instead of being paid on each one.
        if ((i & 1023) == 0) conversion.Deliver(records, sink);
    }
    // Throughput counts a fixed 140 bytes per iteration, whichever of the four rows was built.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 140);
}
// One instance per conversion class, both fed the same padded rows.
BENCHMARK_TEMPLATE(BM_BuildLine, CSalesListConversion);
BENCHMARK_TEMPLATE(BM_BuildLine, CPurchaseListConversion);

}  // namespace

BENCHMARK_MAIN();
