// Scripted answers: a file, named by CORVANE_TAXCARD_SCRIPT, that tells the
// card what to answer at its next calls of Invoice and CancelInv instead of
// doing its own work, so that a ledger can be tested against every answer a
// real card gives, its odd ones included. One answer a line:
//
//   # comment; blank lines are skipped too
//   Invoice 4013                                  RetCode 4013
//   Invoice 4011 InfoNumber=123456789 InfoTypeCode=1100241140
//   Invoice 4011 InfoNumber=null InfoTypeCode=11002'1140
//   CancelInv 6012
//   Invoice error 0x80004005 金税卡没有响应         an automation error
//
// A call takes the first line for its member and removes it from the file.
// README.md gives the whole contract.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace taxcard {

// The environment variable that names the script.
inline constexpr const char* kScriptSetting = "CORVANE_TAXCARD_SCRIPT";

// A value the card answers in InfoNumber or InfoTypeCode.
struct ScriptedValue {
    enum class Kind { kNull, kEmpty, kText };
    Kind kind = Kind::kEmpty;
    std::string text;  // kText: as written (a number when it is all digits)
    bool operator==(const ScriptedValue&) const = default;
};

struct ScriptedAnswer {
    std::string member;  // "Invoice" or "CancelInv"
    bool isError = false;
    // An answer: RetCode, and for Invoice what InfoNumber and InfoTypeCode
    // give (not scripted: 0 and the empty text, as after an issue that failed).
    long retCode = 0;
    ScriptedValue infoNumber{ScriptedValue::Kind::kText, "0"};
    ScriptedValue infoTypeCode{ScriptedValue::Kind::kText, ""};
    // An automation error: its HRESULT (a failure code) and description.
    long error = 0;
    std::string description;
    std::string line;  // the line as written
    bool operator==(const ScriptedAnswer&) const = default;
};

// A script that cannot be read or understood; what() names the file and line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one line of a script; false for a blank or comment line. Throws
// ScriptError with the reason (without file and line).
bool ParseScriptLine(std::string_view line, ScriptedAnswer* answer);

// Takes the first answer for member out of the script at path: answers it
// and rewrites the file without its line. False when there is no file or no
// line for member (the card then works as usual). Throws ScriptError when
// the file cannot be read or rewritten or holds a line it cannot read.
bool TakeScriptedAnswer(const std::string& path, std::string_view member, ScriptedAnswer* answer);

}  // namespace taxcard
