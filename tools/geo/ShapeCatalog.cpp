/*
 * Reads the shape list row by row, checking each row before it is stored, so a loaded catalogue
 * has unique, non-empty names and at least one outline field per entry. The first bad row ends the
 * load with an exception.
 */
#include "ShapeCatalog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace geo {

namespace {

// Empty fields are kept, which the field count relies on. getline yields nothing after a final
// separator, so "a|" needs the extra push to give "a" and "". An empty string gives no fields at
// all.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(s);
    while (std::getline(in, field, sep)) out.push_back(field);
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

}  // namespace

ShapeCatalog ShapeCatalog::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    ShapeCatalog catalog;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline leaves the carriage return of a CRLF file, which would otherwise end up in the
        // last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto fail = [&](const std::string& what) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": " + what);
        };
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 5) fail("expected 5 tab-separated fields");
        Entry e;
        e.name = fields[0];
        e.iso = fields[1];
        if (fields[2].size() != 1 || fields[2][0] < '0' || fields[2][0] > '4')
            fail("difficulty must be 0 to 4");
        e.difficulty = fields[2][0] - '0';
        e.outlines = split(fields[3], '|');
        e.englishName = fields[4];
        if (e.name.empty() || e.outlines.empty()) fail("missing name or outline");
        // Checked before the entry is stored, or it would find itself.
        if (catalog.find(e.name)) fail("shape \"" + e.name + "\" listed twice");
        catalog._entries.push_back(std::move(e));
    }
    return catalog;
}

// The pointer refers into the catalogue's own list and is valid only while the catalogue lives.
const ShapeCatalog::Entry* ShapeCatalog::find(std::string_view name) const {
    for (const Entry& e : _entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace geo
