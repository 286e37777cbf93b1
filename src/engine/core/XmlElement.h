#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// A parse error with the line it was found on.
class XmlError : public std::runtime_error {
public:
    XmlError(const std::string& what, int line) : std::runtime_error(what), _line(line) {}
    int line() const { return _line; }

private:
    int _line;
};

/// A small XML tree for the engine's descriptors (atlases, fonts, particle designs): elements,
/// attributes and text. Comments, processing instructions and DOCTYPE are skipped; the five named
/// entities and numeric character references are decoded; CDATA becomes text.
class XmlElement {
public:
    /// Parses a document and returns its root element. Throws XmlError on malformed input (never
    /// crashes on any input; nesting is limited to 256 levels).
    static XmlElement parse(const std::string& text);

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::string text;

    /// The attribute's value, or nullptr.
    const std::string* attribute(const std::string& key) const;
    /// The first child of that name, or nullptr.
    const XmlElement* child(const std::string& childName) const;
};

}  // namespace engine
