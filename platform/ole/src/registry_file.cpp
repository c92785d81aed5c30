/*
 * Converts a tree of Key objects to and from the text registry format. SerializeRegistry writes
 * the header line, then walks the subkeys depth first through SerializeKey, quoting names and
 * values with AppendQuoted. ParseRegistry reads the text one line at a time: it uses Child to
 * create or reuse each key on a bracketed path, and ReadQuoted to decode quoted names and texts.
 * Lookups of keys and of value names ignore ASCII case, so a repeated key line merges into the
 * existing key and a repeated value name overwrites the earlier text.
 */
#include "registry_file.h"

#include <cstdio>

#include "utf.h"

namespace corvane::ole::registry {

namespace {

// ParseRegistry compares the first line with this byte for byte, so a trailing carriage return or
// space makes it refuse the file.
constexpr std::string_view kHeader = "CORVANE REGISTRY 1";

// Writes only escapes that ReadQuoted decodes, so a text read back equals the one written. Bytes
// 0x80 and above pass through unchanged, which keeps UTF-8 sequences intact.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Any other control byte, and DEL, becomes backslash x with two uppercase hex
                // digits: byte 0x01 is written as x01 and DEL as x7F. The cast keeps the negative
                // chars of UTF-8 bytes out of this branch.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Reads a quoted text at line[at], advancing at past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& at) {
    // A name or text must start right at at with a quote. On failure at is left wherever it
    // stopped, and ParseRegistry then refuses the whole file.
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string text;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash that ends the line has nothing to escape, so the text is broken.
        if (++at >= line.size()) return std::nullopt;
        switch (line[at]) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                // With at on the x, at + 2 is the second digit, so both digits must lie inside the
                // line. Example: x41 gives 4*16+1 = 65, the character A. at then moves to the 1,
                // and the loop's ++at steps past it.
                if (at + 2 >= line.size()) return std::nullopt;
                int value = 0;
                for (int k = 1; k <= 2; ++k) {
                    char h = line[at + k];
                    int d = h >= '0' && h <= '9'   ? h - '0'
                            : h >= 'A' && h <= 'F' ? h - 'A' + 10
                            : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                   : -1;
                    if (d < 0) return std::nullopt;
                    value = value * 16 + d;
                }
                text += static_cast<char>(value);
                at += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    // The line ended without a closing quote.
    return std::nullopt;
}

// Writes the subkeys of key, not key itself, so the root's name and values are not written. Each
// child's path joins its ancestors' names with backslashes.
void SerializeKey(const Key& key, const std::string& path, std::string& out) {
    for (const auto& child : key.subkeys) {
        std::string childPath = path.empty() ? child->name : path + "\\" + child->name;
        out += "[" + childPath + "]\n";
        for (const auto& [name, value] : child->values) {
            // The default value, named "", is written as @. This keeps intact the parser's rule
            // that a quoted name is not empty.
            if (name.empty())
                out += "@";
            else
                AppendQuoted(out, name);
            out += "=";
            AppendQuoted(out, value);
            out += "\n";
        }
        // Recursing after the values puts each key before its subkeys. The depth of recursion
        // follows the tree, which ParseRegistry limits to kMaxKeyDepth.
        SerializeKey(*child, childPath, out);
    }
}

}  // namespace

// A linear search, so the first child whose name matches in any ASCII case wins; for example,
// Clsid finds CLSID.
Key* Key::Find(std::string_view child) const {
    for (const auto& key : subkeys)
        if (EqualsIgnoringAsciiCase(key->name, child)) return key.get();
    return nullptr;
}

// Reuses a child of the same name in any ASCII case and keeps its stored spelling. Otherwise it
// appends the child at the end, which keeps the order of creation for serializing.
Key& Key::Child(std::string_view child) {
    if (Key* found = Find(child)) return *found;
    subkeys.push_back(std::make_unique<Key>());
    subkeys.back()->name = std::string(child);
    return *subkeys.back();
}

std::string* Key::FindValue(std::string_view value) {
    for (auto& [name, text] : values)
        if (EqualsIgnoringAsciiCase(name, value)) return &text;
    return nullptr;
}

std::optional<Key> ParseRegistry(std::string_view text) {
    Key root;
    Key* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The first line, even an empty one, must be the header.
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The size check refuses the line [] with an empty path. Example: [CLSID] gives the
            // path CLSID.
            if (line.back() != ']' || line.size() < 3) return std::nullopt;
            std::string_view path = line.substr(1, line.size() - 2);
            // Each key line starts again at the root, and the value lines that follow go to the
            // key last named.
            current = &root;
            for (std::size_t depth = 1;; ++depth) {
                std::size_t slash = path.find('\\');
                std::string_view part = path.substr(0, slash);
                // Every backslash-separated part must be non-empty, so doubled or trailing
                // backslashes are refused. depth counts the parts, so a path of 513 parts fails.
                if (part.empty() || depth > kMaxKeyDepth) return std::nullopt;
                current = &current->Child(part);
                if (slash == std::string_view::npos) break;
                path.remove_prefix(slash + 1);
            }
            continue;
        }
        // A value line before any key line has no key to go to.
        if (!current) return std::nullopt;
        std::size_t at = 0;
        std::string name;
        if (line.front() == '@') {
            at = 1;
        } else {
            auto quoted = ReadQuoted(line, at);
            if (!quoted || quoted->empty()) return std::nullopt;
            name = std::move(*quoted);
        }
        // The equals sign must follow the name directly, with no spaces.
        if (at >= line.size() || line[at++] != '=') return std::nullopt;
        auto value = ReadQuoted(line, at);
        // Nothing may follow the closing quote of the value.
        if (!value || at != line.size()) return std::nullopt;
        // A name repeated in any ASCII case replaces the earlier text in place, keeping its
        // position and its first spelling.
        if (std::string* existing = current->FindValue(name))
            *existing = std::move(*value);
        else
            current->values.emplace_back(std::move(name), std::move(*value));
    }
    // Empty text has no header, so it is refused. A header alone yields an empty root.
    if (first) return std::nullopt;
    return root;
}

std::string SerializeRegistry(const Key& root) {
    std::string out(kHeader);
    out += "\n";
    SerializeKey(root, "", out);
    return out;
}

}  // namespace corvane::ole::registry
