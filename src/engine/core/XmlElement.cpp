/*
 * Builds the element tree by recursive descent over one string with a single cursor. document()
 * skips what surrounds the root and calls element(), which calls itself for each child and uses
 * name() and decoded() for the pieces. Each reader leaves the cursor just past what it consumed,
 * and the next one relies on that. Any syntax error throws through fail(), so a caller gets a
 * whole tree or none.
 */
#include "engine/core/XmlElement.h"

#include "engine/core/Utf8.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Bounds the recursion of element() and so its use of the stack. The root has depth 0, so 256
// levels pass and the 257th fails.
constexpr int MAX_DEPTH = 256;

// Keeps a reference to the source text, which must outlive the parser; parse() uses it up within
// one expression.
class Parser {
public:
    explicit Parser(const std::string& s) : _s(s) {}

    XmlElement document() {
        if (startsWith("\xEF\xBB\xBF")) _p = 3;  // UTF-8 byte order mark
        skipMisc();
        if (!peek('<')) fail("no root element");
        XmlElement root = element(0);
        skipMisc();
        if (_p < _s.size()) fail("content after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        int line = 1;
        for (size_t i = 0; i < _p && i < _s.size(); ++i) line += _s[i] == '\n';
        throw XmlError("XML line " + std::to_string(line) + ": " + what, line);
    }
    bool peek(char c) const { return _p < _s.size() && _s[_p] == c; }
    // compare() throws if the position is past the end, so the cursor may reach the text's size
    // but not exceed it. A remainder shorter than t simply does not match.
    bool startsWith(const char* t) const { return _s.compare(_p, std::strlen(t), t) == 0; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Bytes from 0x80 up are accepted, so names in UTF-8 pass through whole without being decoded.
    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    }
    void skipSpace() {
        while (_p < _s.size() && isSpace(_s[_p])) ++_p;
    }
    void skipPast(const char* end, const char* what) {
        size_t at = _s.find(end, _p);
        // The cursor has not moved yet, so the error names the line where the construct opens.
        if (at == std::string::npos) fail(std::string("unterminated ") + what);
        _p = at + std::strlen(end);
    }
    // Whitespace, comments, processing instructions and declarations between elements.
    void skipMisc() {
        // Repeats because these pieces may follow each other in any order. CDATA is left
        // unskipped, and document() then rejects it outside the root.
        for (;;) {
            skipSpace();
            if (startsWith("<?"))
                skipPast("?>", "processing instruction");
            else if (startsWith("<!--"))
                skipPast("-->", "comment");
            else if (startsWith("<!") && !startsWith("<![CDATA["))
                skipPast(">", "declaration");
            else
                return;
        }
    }
    std::string name() {
        size_t start = _p;
        while (_p < _s.size() && isNameChar(_s[_p])) ++_p;
        if (_p == start) fail("a name was expected");
        return _s.substr(start, _p - start);
    }
    // Decodes text up to (not including) a character of `stop`.
    std::string decoded(const char* stop) {
        // Reaching the end of the text is no error here; the caller checks which character, if
        // any, stopped the scan.
        std::string out;
        while (_p < _s.size()) {
            char c = _s[_p];
            // No XML text holds a NUL (and strchr would take it for the end of `stop`).
            if (c == '\0') fail("a NUL character");
            if (std::strchr(stop, c)) break;
            if (c != '&') {
                out += c;
                ++_p;
                continue;
            }
            size_t semi = _s.find(';', _p);
            // At most 11 characters may stand between '&' and ';', so a bare '&' is not paired
            // with a distant semicolon.
            if (semi == std::string::npos || semi - _p > 12) fail("bad entity");
            std::string ent = _s.substr(_p + 1, semi - _p - 1);
            _p = semi + 1;
            if (ent == "lt")
                out += '<';
            else if (ent == "gt")
                out += '>';
            else if (ent == "amp")
                out += '&';
            else if (ent == "quot")
                out += '"';
            else if (ent == "apos")
                out += '\'';
            else if (ent.size() > 1 && ent[0] == '#') {
                // For "#x41" the digits start at index 2: 4, then 4 * 16 + 1 = 65, which is 'A'.
                std::uint32_t cp = 0;
                bool hex = ent[1] == 'x' || ent[1] == 'X';
                size_t i = hex ? 2 : 1;
                // Catches "#x" with no digits after it.
                if (i >= ent.size()) fail("bad character reference");
                for (; i < ent.size(); ++i) {
                    char d = ent[i];
                    int v = (d >= '0' && d <= '9')          ? d - '0'
                            : (hex && d >= 'a' && d <= 'f') ? d - 'a' + 10
                            : (hex && d >= 'A' && d <= 'F') ? d - 'A' + 10
                                                            : -1;
                    if (v < 0) fail("bad character reference");
                    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                    // Checking after each digit keeps cp small enough that the next multiplication
                    // cannot overflow 32 bits.
                    if (cp > 0x10FFFF) fail("bad character reference");
                }
                utf8Append(out, cp);
            } else {
                fail("unknown entity &" + ent + ";");
            }
        }
        return out;
    }
    // Expects the cursor on the '<' of an opening tag and returns with it just past the element's
    // end.
    XmlElement element(int depth) {
        if (depth >= MAX_DEPTH) fail("elements nested too deeply");
        XmlElement e;
        ++_p;  // '<'
        e.name = name();
        // Reads attributes until the tag closes: "/>" returns an element without content, while
        // '>' goes on to the content loop.
        for (;;) {
            skipSpace();
            if (_p >= _s.size()) fail("unterminated tag <" + e.name + ">");
            if (startsWith("/>")) {
                _p += 2;
                return e;
            }
            if (peek('>')) {
                ++_p;
                break;
            }
            std::string key = name();
            skipSpace();
            if (!peek('=')) fail("'=' expected after attribute " + key);
            ++_p;
            skipSpace();
            if (!peek('"') && !peek('\'')) fail("quoted value expected for attribute " + key);
            char quote = _s[_p++];
            // The other kind of quote is plain text inside the value. A raw '<' also stops the
            // scan, and the quote check below then reports it.
            const char stop[] = {quote, '<', 0};
            std::string value = decoded(stop);
            if (!peek(quote)) fail("unterminated value of attribute " + key);
            ++_p;
            // Repeated keys are all kept in document order.
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        // The longer openers are tested before the bare '<', which would otherwise take them for a
        // child. Text on both sides of a child is joined, so a<b/>c leaves "ac" and loses where
        // the child stood.
        for (;;) {
            if (_p >= _s.size()) fail("element <" + e.name + "> is not closed");
            if (startsWith("</")) {
                _p += 2;
                std::string closing = name();
                if (closing != e.name) fail("</" + closing + "> closes <" + e.name + ">");
                skipSpace();
                if (!peek('>')) fail("'>' expected");
                ++_p;
                return e;
            }
            if (startsWith("<!--"))
                skipPast("-->", "comment");
            else if (startsWith("<![CDATA[")) {
                size_t start = _p + 9;
                skipPast("]]>", "CDATA");
                // Copied raw, with no entity decoding. The cursor is already past "]]>", hence the
                // 3: for <![CDATA[a]]> at position 0, start is 9 and the cursor 13, which leaves
                // one character.
                e.text.append(_s, start, _p - 3 - start);
            } else if (startsWith("<?"))
                skipPast("?>", "processing instruction");
            else if (peek('<'))
                e.children.push_back(element(depth + 1));
            else
                e.text += decoded("<");
        }
    }

    const std::string& _s;
    size_t _p = 0;
};

}  // namespace

XmlElement XmlElement::parse(const std::string& text) {
    return Parser(text).document();
}

// The first match wins if a key is repeated. The pointer refers into this element and lasts only
// while its attributes stay unchanged.
const std::string* XmlElement::attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

// Looks at direct children only, not deeper descendants.
const XmlElement* XmlElement::child(const std::string& childName) const {
    for (const auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

}  // namespace engine
