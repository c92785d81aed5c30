#include "list_reference.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

namespace corvane::reference {

std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        std::string line = bytes.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string> ScanLine(const std::string& line) {
    char t[9][24];
    const int n = std::sscanf(line.c_str(), "%15s%23s%23s%15s%23s%23s%23s%23s%23s", t[0], t[1], t[2], t[3],
                              t[4], t[5], t[6], t[7], t[8]);
    if (n != 9) return {};
    return std::vector<std::string>(std::begin(t), std::end(t));
}

std::string NormalizeDate(const std::string& token) {
    if (token.size() == 8) return token;
    const char* s = token.c_str();
    const char* digits = (*s == '+' || *s == '-') ? s + 1 : s;
    if (*digits < '0' || *digits > '9') return token;
    errno = 0;
    long long v = std::strtoll(s, nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return token;
    long long yy = v / 10000;
    long long r = v % 1000000;
    return std::to_string(r + (yy >= 80 ? 19000000 : 20000000));
}

namespace {

double DecimalPrefix(const std::string& token) {
    static const std::regex kDecimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    std::smatch match;
    if (!std::regex_search(token, match, kDecimal, std::regex_constants::match_continuous)) return 0.0;
    return std::strtod(match.str().c_str(), nullptr);
}

}  // namespace

std::string RateText(const std::string& amount, const std::string& tax) {
    double a = DecimalPrefix(amount);
    double t = DecimalPrefix(tax);
    double rate = 0.0;
    if (std::fabs(a) > 0.005) {
        double r = t / a;
        if (r >= 0.005 && r <= 1.005) rate = r;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

namespace {

std::string PeriodLine(const std::string& date) { return date.substr(0, 6) + "01\r\n"; }

}  // namespace

std::string SalesDeclaration(const std::string& list) {
    std::string period = "00000000";
    std::string body;
    for (const std::string& line : TextLines(list)) {
        std::vector<std::string> t = ScanLine(line);
        if (t.empty()) continue;
        std::string date = NormalizeDate(t[3]);
        if (date > period) period = date;
        body += t[1] + "\t" + t[2] + "\t" + date + "\t" + t[6] + "\t" + RateText(t[6], t[7]) + "\t" + t[7] +
                "\t" + t[4] + "\t" + (t[0][0] == '#' ? "1" : "0") + "\t\t\r\n";
    }
    return "Corvane_XiaoXiang\r\n" + PeriodLine(period) + body;
}

std::string PurchaseDeclaration(const std::string& list) {
    std::string period = "00000000";
    std::string body;
    int page = 0;
    for (const std::string& line : TextLines(list)) {
        std::vector<std::string> t = ScanLine(line);
        if (t.empty() || t[0][0] == '#') continue;
        std::string date = NormalizeDate(t[3]);
        if (date > period) period = date;
        body += t[1] + "\t" + t[2] + "\t" + date + "\t" + t[6] + "\t" + t[7] + "\t" + t[5] + "\t\t\r\n";
        if (++page == 9) {
            body += "NEW_PAGE:\r\n" + PeriodLine(period);
            page = 0;
        }
    }
    return "Corvane_JinXiang\r\n" + PeriodLine(period) + body;
}

}  // namespace corvane::reference
