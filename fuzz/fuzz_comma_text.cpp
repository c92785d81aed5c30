// The comma text that Tabini writes, line by line: ScanCommaLine against the
// C library's sscanf("%s%s%s%s%s%s%s%d") on the line with its commas turned
// into tabs (into buffers large enough for any field), NormalizeDashedDate
// against sscanf("%d-%d-%d") and snprintf, the record a line becomes
// against the plain reference conversion, and a piece of many lines against
// its lines one by one.
// No field may exceed its capacity, and a line whose fields fit must be read
// exactly as the C library reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CommaText.h"
#include "TaxDbConversion.h"
#include "list_reference.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The longest run of digits in the text: sscanf's %d is only defined for
// numbers that fit an int, so the reference is asked only about shorter ones.
std::size_t LongestDigitRun(const std::string& text) {
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > longest) longest = run;
    }
    return longest;
}

void CheckScan(const std::string& line) {
    COMMA_ROW row;
    const bool ok = ScanCommaLine(line.data(), line.size(), row);
    if (ok) {
        for (int i = 0; i < COMMA_TEXT_FIELDS; ++i) {
            Check(row.nLength[i] > 0 && row.nLength[i] <= g_nCommaFieldMax[i]);
            Check(row.szField[i][row.nLength[i]] == '\0');
        }
    }
    if (LongestDigitRun(line) > 9) return;

    std::string text = line.substr(0, line.find('\0'));
    for (char& c : text) {
        if (c == ',') c = '\t';
    }
    std::vector<std::vector<char>> fields(COMMA_TEXT_FIELDS, std::vector<char>(text.size() + 1));
    int integer = 0;
    const int found =
        std::sscanf(text.c_str(), "%s%s%s%s%s%s%s%d", fields[0].data(), fields[1].data(), fields[2].data(),
                    fields[3].data(), fields[4].data(), fields[5].data(), fields[6].data(), &integer);
    bool fits = found == 8;
    for (int i = 0; fits && i < COMMA_TEXT_FIELDS; ++i) {
        fits = std::strlen(fields[i].data()) <= static_cast<std::size_t>(g_nCommaFieldMax[i]);
    }
    Check(ok == fits);
    if (!ok) return;
    for (int i = 0; i < COMMA_TEXT_FIELDS; ++i) Check(std::strcmp(row.szField[i], fields[i].data()) == 0);
    Check(static_cast<bool>(row.bNegative) == (integer < 0));
}

void CheckDashedDate(const std::string& field) {
    char szDate[COMMA_FIELD_SIZE];
    std::memset(szDate, 0x5A, sizeof szDate);
    std::memcpy(szDate, field.data(), field.size());
    szDate[field.size()] = '\0';
    int nLength = static_cast<int>(field.size());
    const bool fits = NormalizeDashedDate(szDate, nLength);
    Check(nLength >= 0 && nLength <= 23 && szDate[nLength] == '\0');
    if (!fits) Check(field == std::string(szDate, static_cast<std::size_t>(nLength)));
    if (LongestDigitRun(field) > 9) return;

    std::string expected = field;
    int y = 0, m = 0, d = 0;
    if (field.find('-') != std::string::npos && std::sscanf(field.c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
        long long year = y < 100 ? y + (y >= 80 ? 1900 : 2000) : y;
        char szText[64];
        std::snprintf(szText, sizeof szText, "%04lld%02d%02d", year, m, d);
        if (std::strlen(szText) <= 23) expected = szText;
    }
    // sscanf also skips white space before each number; a field has none.
    if (field.find_first_of(" \t\n\v\f\r") == std::string::npos) {
        Check(std::string(szDate, static_cast<std::size_t>(nLength)) == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    CheckScan(line);

    // A date field: the bytes up to the first separator, NUL or the capacity.
    std::string field;
    for (char c : line) {
        if (c == '\0' || c == ',' || c == ' ' || (c >= '\t' && c <= '\r') || field.size() == 23) break;
        field.push_back(c);
    }
    CheckDashedDate(field);

    // The line up to its first LF through the conversion (which takes lines
    // without their LF, followed by the slack a piece has): the record it
    // becomes, and the period date.
    // Every date, then the dates of a year (bounds of eight bytes, which the
    // conversion compares as words).
    const std::string first = line.substr(0, line.find('\n'));
    std::string padded = first;
    padded.resize(first.size() + LIST_LINE_SLACK, '\x5A');
    for (const auto& [start, end] :
         {std::pair<const char*, const char*>{"", "\xFF"}, {"20060101", "20061231"}}) {
        CTaxDbConversion ranged(start, end);
        CListRecords records;
        ranged.BuildLine(records, padded.data(), first.size());
        const std::string expected = corvane::reference::TaxDbDeclaration(first, start, end);
        const std::size_t nHead = expected.find('\n', expected.find('\n') + 1) + 1;
        Check(std::string(records.GetData(), records.GetLength()) == expected.substr(nHead));
        Check(!records.m_bDated || records.m_period.nDate <= 23);
    }
    CTaxDbConversion conversion("", "\xFF");

    // The whole input as a piece of many lines, scanned a block at a time:
    // the same records and the same tally as its lines built one by one.
    std::string piece = line;
    piece.resize(size + LIST_LINE_SLACK, '\x5A');
    CListRecords all, each;
    const std::size_t nTaken = conversion.BuildLines(all, piece.data(), size);
    const std::size_t nLastLf = line.rfind('\n');
    Check(nTaken == (nLastLf == std::string::npos ? 0 : nLastLf + 1));
    for (std::size_t nPos = 0; nPos < nTaken;) {
        const std::size_t nLf = line.find('\n', nPos);
        std::string one = line.substr(nPos, nLf - nPos);
        const std::size_t nOne = one.size();
        one.resize(nOne + LIST_LINE_SLACK, '\x5A');
        conversion.BuildLine(each, one.data(), nOne);
        nPos = nLf + 1;
    }
    Check(std::string(all.GetData(), all.GetLength()) == std::string(each.GetData(), each.GetLength()));
    Check(std::strcmp(all.m_tally.Describe(), each.m_tally.Describe()) == 0);
    Check(all.m_bDated == each.m_bDated);
    Check(!all.m_bDated || std::strcmp(all.m_period.szDate, each.m_period.szDate) == 0);
    return 0;
}
