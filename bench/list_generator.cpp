// corvane-listgen: writes a realistic fixed-width invoice list of any size,
// as the tax-card software exports it: a title, a period line, two heading
// lines and a separator at the top of every page of 50 rows, rows with
// "#" markers, short and long dates, GBK names, a total at the end, CR LF
// line ends. With "comma", the comma text that Tabini's RdFile writes from
// a tax-card database instead: one invoice a line (type code, number,
// dashed date, client tax code, amount, tax, rate, -1 for a voided invoice
// else 0), CR LF line ends. The same arguments always give the same bytes.
//
//   corvane-listgen sales|purchase|comma SIZE OUT_FILE [SEED]
//
// SIZE is a byte count with an optional K, M or G suffix (powers of 1024);
// the list ends with the first page that reaches it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Company names and people, GBK-encoded (two bytes per character, no blanks).
const char* const kCompanies[] = {
    "\xC4\xCF\xBE\xA9\xBB\xAA\xD0\xC7\xB5\xE7\xD7\xD3\xD3\xD0\xCF\xDE\xB9\xAB\xCB\xBE",  // 南京华星电子有限公司
    "\xCB\xD5\xD6\xDD\xBA\xE3\xB4\xEF\xBB\xFA\xD0\xB5\xD6\xC6\xD4\xEC\xB3\xA7",  // 苏州恒达机械制造厂
    "\xCE\xDE\xCE\xFD\xD0\xC2\xCC\xA9\xC3\xB3\xD2\xD7\xB9\xAB\xCB\xBE",          // 无锡新泰贸易公司
    "\xC0\xA5\xC9\xBD\xD5\xFD\xBA\xCD\xB0\xFC\xD7\xB0\xB2\xC4\xC1\xCF",          // 昆山正和包装材料
    "\xD1\xEF\xD6\xDD\xC3\xF7\xD6\xE9\xBE\xC6\xB5\xEA\xD3\xC3\xC6\xB7",          // 扬州明珠酒店用品
    "\xB3\xA3\xD6\xDD\xCC\xEC\xC4\xFE\xCE\xE5\xBD\xF0\xBD\xBB\xB5\xE7",          // 常州天宁五金交电
    "\xD0\xEC\xD6\xDD\xBA\xBA\xD4\xB4\xC3\xBA\xCC\xBF\xBE\xAD\xCF\xFA",          // 徐州汉源煤炭经销
    "\xC4\xCF\xCD\xA8\xBB\xAA\xD2\xEA\xB7\xC4\xD6\xAF\xC6\xB7",                  // 南通华谊纺织品
};
const char* const kPeople[] = {"\xCD\xF5\xC0\xF6", "\xD5\xC5\xCE\xB0", "\xC0\xEE\xC7\xBF",
                               "\xD6\xDC\xC3\xF4"};
const char kTitleSales[] = "\xCF\xFA\xCF\xEE\xB7\xA2\xC6\xB1\xC7\xE5\xB5\xA5";     // 销项发票清单
const char kTitlePurchase[] = "\xBD\xF8\xCF\xEE\xB7\xA2\xC6\xB1\xC7\xE5\xB5\xA5";  // 进项发票清单
const char kHeading1[] =
    "\xD0\xF2\xBA\xC5   \xB7\xA2\xC6\xB1\xB4\xFA\xC2\xEB      \xB7\xA2\xC6\xB1\xBA\xC5\xC2\xEB    "
    "\xBF\xAA\xC6\xB1\xC8\xD5\xC6\xDA    \xCB\xB0\xBA\xC5";  // 序号 发票代码 发票号码 开票日期 税号
const char kHeading2[] =
    "                                                                     \xC3\xFB\xB3\xC6"
    "                          \xBD\xF0\xB6\xEE        \xCB\xB0\xB6\xEE  \xBF\xAA\xC6\xB1\xC8\xCB";  // 名称
                                                                                                     // 金额
                                                                                                     // 税额
                                                                                                     // 开票人
const char kTotal[] = "\xBA\xCF\xBC\xC6\xA3\xBA";  // 合计：

constexpr int kRowsPerPage = 50;

// A small deterministic generator (xorshift64*), the same on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

bool ParseSize(const char* text, std::uint64_t* size) {
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text) return false;
    std::uint64_t unit = 1;
    if (*end == 'K' || *end == 'k') unit = 1ull << 10;
    if (*end == 'M' || *end == 'm') unit = 1ull << 20;
    if (*end == 'G' || *end == 'g') unit = 1ull << 30;
    if (unit != 1) ++end;
    if (*end != '\0') return false;
    *size = n * unit;
    return true;
}

// The invoice date as lists spell it: mostly yymmdd, some yyyymmdd, and
// some yymmdd with the leading zero lost (60115).
std::string Date(Random& random, int month) {
    char text[16];
    int day = 1 + random.Below(28);
    int kind = random.Below(10);
    if (kind < 6) {
        std::snprintf(text, sizeof text, "06%02d%02d", month, day);
    } else if (kind < 9) {
        std::snprintf(text, sizeof text, "2006%02d%02d", month, day);
    } else {
        std::snprintf(text, sizeof text, "6%02d%02d", month, day);
    }
    return text;
}

// The comma text: invoices in date order through the year, a few voided,
// dates mostly as yyyy-mm-dd, some with short months and days (2006-1-9)
// and some with a two-digit year (06-01-09).
void WriteCommaText(std::FILE* out, std::uint64_t size, Random& random) {
    std::uint64_t written = 0;
    std::uint64_t rows = 0;
    char line[256];
    while (written < size) {
        ++rows;
        const int month = 1 + static_cast<int>((rows / 7919) % 12);
        const int day = 1 + random.Below(28);
        char date[16];
        const int kind = random.Below(10);
        if (kind < 7) {
            std::snprintf(date, sizeof date, "2006-%02d-%02d", month, day);
        } else if (kind < 9) {
            std::snprintf(date, sizeof date, "2006-%d-%d", month, day);
        } else {
            std::snprintf(date, sizeof date, "06-%02d-%02d", month, day);
        }
        const long long cents = 1000 + static_cast<long long>(random.Next() % 5000000);
        const int ratePercent = random.Below(10) < 8 ? 17 : (random.Below(2) != 0 ? 13 : 6);
        const long long taxCents = (cents * ratePercent + 50) / 100;
        const int n = std::snprintf(line, sizeof line, "%s,%llu,%s,%lld,%.2f,%.2f,0.%02d,%s\r\n",
                                    random.Below(2) != 0 ? "3200051140" : "3200052130",
                                    static_cast<unsigned long long>(rows % 100000000), date,
                                    320100000000000ll + static_cast<long long>(random.Next() % 99999999999ll),
                                    static_cast<double>(cents) / 100, static_cast<double>(taxCents) / 100,
                                    ratePercent, random.Below(100) == 0 ? "-1" : "0");
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
        written += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t size = 0;
    if (argc < 4 || argc > 5 ||
        (std::strcmp(argv[1], "sales") != 0 && std::strcmp(argv[1], "purchase") != 0 &&
         std::strcmp(argv[1], "comma") != 0) ||
        !ParseSize(argv[2], &size)) {
        std::fprintf(stderr, "usage: corvane-listgen sales|purchase|comma SIZE OUT_FILE [SEED]\n");
        return 2;
    }
    const bool sales = std::strcmp(argv[1], "sales") == 0;
    Random random(argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 2006);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    if (std::strcmp(argv[1], "comma") == 0) {
        WriteCommaText(out, size, random);
        if (std::fclose(out) != 0) {
            std::perror(argv[3]);
            return 1;
        }
        return 0;
    }

    const std::string separator(120, '=');
    std::uint64_t written = 0;
    std::uint64_t rows = 0;
    std::uint64_t marked = 0;
    double amountTotal = 0;
    double taxTotal = 0;
    auto put = [&](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fwrite("\r\n", 1, 2, out);
        written += line.size() + 2;
    };
    char line[512];
    int page = 0;
    while (written < size) {
        ++page;
        std::snprintf(line, sizeof line, "%40s%s      %d", "", sales ? kTitleSales : kTitlePurchase, page);
        put(line);
        put("");
        put(kHeading1);
        put(kHeading2);
        put(separator);
        for (int i = 0; i < kRowsPerPage; ++i) {
            ++rows;
            const bool mark = random.Below(100) < 3;
            marked += mark;
            const int month = 1 + static_cast<int>((rows / 7919) % 12);
            const long long cents = 1000 + static_cast<long long>(random.Next() % 5000000);
            const int ratePercent = random.Below(10) < 8 ? 17 : (random.Below(2) != 0 ? 13 : 6);
            const long long taxCents = (cents * ratePercent + 50) / 100;
            const bool credit = random.Below(50) == 0;  // a red-letter invoice: negative amounts
            const long long sign = credit ? -1 : 1;
            amountTotal += static_cast<double>(sign * cents) / 100;
            taxTotal += static_cast<double>(sign * taxCents) / 100;
            char marker[16];
            std::snprintf(marker, sizeof marker, "%s%llu", mark ? "#" : "",
                          static_cast<unsigned long long>(rows));
            std::snprintf(
                line, sizeof line, "%-8s %-13s %-11s %-11s %-21s %-23s %13.2f %11.2f  %s", marker,
                random.Below(2) != 0 ? "3200051140" : "3200052130",
                std::to_string(10000000 + rows % 90000000).substr(0, 8).c_str(), Date(random, month).c_str(),
                std::to_string(320100000000000ll + static_cast<long long>(random.Next() % 99999999999ll))
                    .c_str(),
                kCompanies[random.Below(8)], static_cast<double>(sign * cents) / 100,
                static_cast<double>(sign * taxCents) / 100, kPeople[random.Below(4)]);
            put(line);
        }
    }
    put(separator);
    std::snprintf(line, sizeof line, "%s%llu (#%llu)      %.2f      %.2f", kTotal,
                  static_cast<unsigned long long>(rows), static_cast<unsigned long long>(marked), amountTotal,
                  taxTotal);
    put(line);
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
