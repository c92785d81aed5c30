// The registry's keys in memory and their file form.
//
// The file is UTF-8 text: the line "CORVANE REGISTRY 1", then every key as a
// line "[path\of\key]" followed by its values, "@=" for the default value and
// "name"= for a named one, each with a quoted text. In names and texts \\, \",
// \n, \r, \t and \xHH stand for the characters they name. Keys come in the
// order of creation, each before its subkeys; every key is written, so empty
// keys persist.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::ole::registry {

// The deepest a key may lie below the root, as on the platform: a file with
// deeper keys is refused, so that no walk over the keys (reading, writing,
// destroying) goes deeper than this.
constexpr std::size_t kMaxKeyDepth = 512;

struct Key {
    std::string name;
    // Values in the order of creation; the default value is named "".
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Key>> subkeys;

    Key* Find(std::string_view child) const;  // without regard to ASCII case
    Key& Child(std::string_view child);       // found or appended
    std::string* FindValue(std::string_view value);
};

// nullopt when text is not a registry file (a wrong first line, a line that is
// neither a key nor a value, a value before any key, a broken quote or escape,
// a key deeper than kMaxKeyDepth).
std::optional<Key> ParseRegistry(std::string_view text);
std::string SerializeRegistry(const Key& root);

}  // namespace corvane::ole::registry
