/*
 * Reads an answer script whole, parses every line into a ScriptedAnswer, takes out the first
 * answer for the asked member and rewrites the file without that line. NextWord and Trimmed split
 * lines at blanks; ReadNumber and ValueOf turn words into codes and Info values. ParseScriptLine
 * throws ScriptError for a bad line, and TakeScriptedAnswer adds file and line before passing it
 * on. Rewrite runs only after every line has parsed, so a bad script is left untouched.
 */
#include "AnswerScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileReplacement.h"

namespace taxcard {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Returns the next run of non-blanks and moves rest past it; when only blanks remain, both rest
// and the word come back empty, which callers take as the end of the line.
std::string_view NextWord(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // For the last word find_first_of gives npos, which min clamps to the size, so the whole rest
    // is the word.
    const std::size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// A whole number in decimal, or in hexadecimal after 0x.
bool ReadNumber(std::string_view word, long* number) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return false;
    // A hexadecimal word is read as 32 bits, so 0x80004005, above INT32_MAX, becomes its negative
    // signed 32-bit value; decimal words are not reinterpreted.
    if (base == 16 && value >= 0 && value <= 0xFFFFFFFFLL) value = static_cast<std::int32_t>(value);
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *number = static_cast<long>(value);
    return true;
}

ScriptedValue ValueOf(std::string_view text) {
    // Only the exact words "null" and "empty" are keywords; anything else, digits or not, is kept
    // as written.
    if (text == "null") return {ScriptedValue::Kind::kNull, ""};
    if (text == "empty") return {ScriptedValue::Kind::kEmpty, ""};
    return {ScriptedValue::Kind::kText, std::string(text)};
}

std::string ReadWhole(const std::string& path, bool* exists) {
    std::error_code error;
    *exists = std::filesystem::exists(path, error);
    // A file that surely does not exist means no script; when existence could not be told, the
    // open below fails and reports the reason.
    if (!*exists && !error) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        throw ScriptError("cannot read the answer script " + path + ": " + std::strerror(errno));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw ScriptError("cannot read the answer script " + path);
    return text;
}

// Replaces the script in one step, the safe way (FileReplacement.h): a
// half-written script is never read, and no name beside it is opened that
// someone else may have made. A script named through a link keeps its link:
// the file it leads to is replaced.
void Rewrite(const std::string& path, std::string_view text) {
    std::error_code error;
    std::string target = path;
    // canonical follows the links to the final file, so ReplaceFileWith renames over that file and
    // the link itself stays; an error from either call ends in ScriptError.
    if (std::filesystem::is_symlink(path, error)) target = std::filesystem::canonical(path, error).string();
    if (error || !ReplaceFileWith(target, text, "scr"))
        throw ScriptError("cannot rewrite the answer script " + path);
}

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptedAnswer* answer) {
    std::string_view rest = line;
    const std::string_view member = NextWord(rest);
    // A blank line gives an empty first word; any first word starting with # makes the line a
    // comment.
    if (member.empty() || member[0] == '#') return false;
    if (member != "Invoice" && member != "CancelInv")
        throw ScriptError("unknown member '" + std::string(member) + "' (Invoice or CancelInv)");
    ScriptedAnswer read;
    read.member = std::string(member);
    read.line = std::string(Trimmed(line));

    const std::string_view code = NextWord(rest);
    if (code == "error") {
        read.isError = true;
        const std::string_view hr = NextWord(rest);
        // Refusing values >= 0 keeps success codes out; with ReadNumber's reading only 0x80000000
        // and above, or a negative decimal, pass.
        if (!ReadNumber(hr, &read.error) || read.error >= 0)
            throw ScriptError("'" + std::string(hr) + "' is no failure HRESULT (such as 0x80004005)");
        read.description = std::string(Trimmed(rest));
        if (read.description.empty()) throw ScriptError("the error has no description");
        *answer = std::move(read);
        return true;
    }
    if (!ReadNumber(code, &read.retCode))
        throw ScriptError("'" + std::string(code) + "' is neither a return code nor 'error'");
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
        // Only Invoice takes these names; a name given twice keeps its last value, and a word
        // without '=' falls to the throw below.
        if (equals != std::string_view::npos && member == "Invoice" && name == "InfoNumber") {
            read.infoNumber = ValueOf(value);
        } else if (equals != std::string_view::npos && member == "Invoice" && name == "InfoTypeCode") {
            read.infoTypeCode = ValueOf(value);
        } else {
            throw ScriptError("'" + std::string(word) + "' is no InfoNumber=… or InfoTypeCode=… of " +
                              std::string(member));
        }
    }
    *answer = std::move(read);
    return true;
}

bool TakeScriptedAnswer(const std::string& path, std::string_view member, ScriptedAnswer* answer) {
    bool exists = false;
    const std::string text = ReadWhole(path, &exists);
    if (!exists) return false;
    // Every line is read before one is taken: a script with a mistake in it
    // answers nothing, so that the mistake shows at once.
    std::size_t takenStart = std::string::npos;
    std::size_t takenEnd = 0;
    ScriptedAnswer taken;
    std::size_t start = 0;
    // end includes the newline, so the line handed over and the span later removed cover it whole;
    // a last line without newline ends at the text size.
    for (int lineNo = 1; start < text.size(); ++lineNo) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        ScriptedAnswer read;
        bool isAnswer = false;
        try {
            isAnswer = ParseScriptLine(std::string_view(text).substr(start, end - start), &read);
        } catch (const ScriptError& error) {
            throw ScriptError("answer script " + path + ", line " + std::to_string(lineNo) + ": " +
                              error.what());
        }
        // Only the first matching line is taken; later ones for the same member are still parsed,
        // so their mistakes throw, but they stay in the file.
        if (isAnswer && read.member == member && takenStart == std::string::npos) {
            takenStart = start;
            takenEnd = end;
            taken = std::move(read);
        }
        start = end;
    }
    if (takenStart == std::string::npos) return false;
    // Cutting out takenStart to takenEnd drops exactly that line and its newline; every other
    // byte, comments included, is kept.
    Rewrite(path, text.substr(0, takenStart) + text.substr(takenEnd));
    *answer = std::move(taken);
    return true;
}

}  // namespace taxcard
