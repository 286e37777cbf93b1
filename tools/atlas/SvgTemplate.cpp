/*
 * Expands {{...}} tags by scanning the text from left to right and copying what lies between them.
 * Each tag becomes an included file or a parameter value, which is itself expanded by a recursive
 * call before it is appended. The parameters pass unchanged to all levels, and `origin` names the
 * text at hand in error messages.
 */
#include "SvgTemplate.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace atlas {
namespace {
// The starting text is depth 0, so 16 nested expansions below it are allowed and the next one
// throws.
constexpr int MAX_DEPTH = 16;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

SvgTemplate::SvgTemplate(std::string artRoot) : _artRoot(std::move(artRoot)) {}

// The check is on the text alone: any ".." is refused, even inside a file name such as "a..b.svg".
std::string SvgTemplate::_readFile(const std::string& relativePath) const {
    // Sources stay inside the art tree: the paths come from files of the repository, but a
    // mistyped "../" should fail loudly rather than read something else.
    if (relativePath.empty() || relativePath[0] == '/' || relativePath.find("..") != std::string::npos)
        throw std::runtime_error(relativePath +
                                 ": art paths are relative to assets/art and may not leave it");
    const std::string path = _artRoot + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SvgTemplate::expandFile(const std::string& relativePath, const Params& params) const {
    return expand(_readFile(relativePath), params, _artRoot + "/" + relativePath, 0);
}

// The depth counts parameter values as well as included files, so a parameter A whose value is
// "{{A}}" also ends in the error instead of endless recursion.
std::string SvgTemplate::expand(const std::string& text, const Params& params, const std::string& origin,
                                int depth) const {
    if (depth > MAX_DEPTH) throw std::runtime_error(origin + ": inclusions nested too deep (a loop?)");
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        // The first "}}" closes the tag, so a default value cannot itself contain a complete tag.
        const size_t close = text.find("}}", open + 2);
        if (close == std::string::npos) throw std::runtime_error(origin + ": unclosed {{");
        const std::string tag = trim(text.substr(open + 2, close - open - 2));
        if (!tag.empty() && tag[0] == '>') {
            const std::string file = trim(tag.substr(1));
            out += expand(_readFile(file), params, _artRoot + "/" + file, depth + 1);
        } else {
            std::string name = tag, fallback;
            bool hasFallback = false;
            // Only the first bar separates, so the default may contain more of them. The name is
            // trimmed but the default keeps its leading blanks: "{{A| b }}" falls back to " b".
            if (const auto bar = tag.find('|'); bar != std::string::npos) {
                name = trim(tag.substr(0, bar));
                fallback = tag.substr(bar + 1);
                hasFallback = true;
            }
            const auto it = params.find(name);
            std::string value;
            // A parameter given as an empty string still counts as given and wins over the
            // default.
            if (it != params.end()) {
                value = it->second;
            } else if (hasFallback) {
                value = fallback;
            } else {
                throw std::runtime_error(origin + ": parameter " + name + " is not given");
            }
            // Applies to defaults too, so "{{ICON|@icons/x.svg}}" includes a file when ICON is
            // missing.
            if (!value.empty() && value[0] == '@') {
                const std::string file = value.substr(1);
                out += expand(_readFile(file), params, _artRoot + "/" + file, depth + 1);
            } else {
                out += expand(value, params, origin, depth + 1);
            }
        }
        // Continues after the tag in the source text; the inserted text was fully expanded already
        // and is not scanned again.
        pos = close + 2;
    }
    return out;
}

}  // namespace atlas
