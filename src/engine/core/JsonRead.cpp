#include "engine/core/JsonRead.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Length of the valid UTF-8 sequence at text[i], 0 when the bytes there are not one (overlong
// forms, surrogates and code points above U+10FFFF included).
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The number grammar of JSON: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(std::string_view t) {
    std::size_t k = 0;
    const auto digits = [&] {
        const std::size_t from = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        return k > from;
    };
    if (k < t.size() && t[k] == '-') ++k;
    if (k < t.size() && t[k] == '0')
        ++k;
    else if (!digits())
        return false;
    if (k < t.size() && t[k] == '.') {
        ++k;
        if (!digits()) return false;
    }
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        if (!digits()) return false;
    }
    return k == t.size();
}

// The index just past the array or object opening at text[from] (brackets inside strings not
// counted), or the end of the text when it never closes.
std::size_t endOfSubtree(std::string_view text, std::size_t from) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

}  // namespace

int jsonDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

nlohmann::json parseJson(std::string_view text, int maxDepth) {
    // The parser takes a NUL byte for the end of the text and would accept what comes before it,
    // dropping the rest unseen: no JSON text holds one.
    if (text.find('\0') != std::string_view::npos) throw JsonError("a NUL byte in the text");
    if (jsonDepth(text, maxDepth) > maxDepth)
        throw JsonError("nested deeper than " + std::to_string(maxDepth) + " levels");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(e.what());
    }
}

nlohmann::json parseJsonOrDiscard(std::string_view text, int maxDepth) {
    if (text.find('\0') != std::string_view::npos || jsonDepth(text, maxDepth) > maxDepth)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

std::string tolerantJsonText(std::string_view text, int maxDepth) {
    static constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";
    static constexpr const char* HEX = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            if (c == '\\' && i + 1 < text.size()) {
                out.append(text.substr(i, 2));
                i += 2;
                continue;
            }
            if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (depth == maxDepth) {
                // Too deep to be one of the record's own values: the whole subtree goes.
                i = endOfSubtree(text, i);
                out += "null";
                continue;
            }
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if (c == '\0') {
            // Between values a NUL byte is damage (a file padded with zeros): it goes.
            ++i;
            continue;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            std::size_t end = i;
            while (end < text.size() && isNumberByte(text[end])) ++end;
            const std::string_view token = text.substr(i, end - i);
            // A well-formed number that the parser refuses lies beyond a double's range.
            if (isNumber(token) && !nlohmann::json::accept(token))
                out += "null";
            else
                out.append(token);
            i = end;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const std::size_t n = utf8Length(text, i);
            if (n == 0) {
                out += REPLACEMENT;
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        if (inString && u < 0x20) {
            out += "\\u00";
            out += HEX[u >> 4];
            out += HEX[u & 15];
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace engine
