/*
 * Converts atlas descriptors to and from TextureAtlas XML with plain string handling instead of an
 * XML library. Writing escapes the names and prints one element per region. Reading does not build
 * a tree: it searches for the opening tags in turn, and a shared attribute reader collects each
 * tag's values and moves the position past its end, from where the next search goes on. Numbers
 * are then converted with errors that name the origin and the region.
 */
#include "AtlasXml.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace atlas {
namespace {

// Works character by character on the input, so the & of an entity it has just added is not
// escaped again.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            static const std::pair<const char*, char> ENTITIES[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool done = false;
            for (const auto& [e, c] : ENTITIES) {
                if (s.compare(i, std::char_traits<char>::length(e), e) == 0) {
                    out += c;
                    // One less than the entity's length, because the loop's own ++i adds the last
                    // step. The decoded character is not looked at again, so "&amp;lt;" becomes
                    // "&lt;" and not "<".
                    i += std::char_traits<char>::length(e) - 1;
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        // An & that starts none of the listed entities is kept as it stands, as in "&#65;".
        out += s[i];
    }
    return out;
}

// Attributes of the element starting at `pos` (just after its name), up to its closing '>'.
std::map<std::string, std::string> attributes(const std::string& xml, size_t& pos,
                                              const std::string& origin) {
    // On success pos is left just after the closing '>'. Each break below means the tag is cut
    // short or badly formed and leads to the throw at the end.
    std::map<std::string, std::string> attrs;
    while (pos < xml.size()) {
        while (pos < xml.size() && std::isspace(static_cast<unsigned char>(xml[pos]))) ++pos;
        if (pos >= xml.size()) break;
        // A '>' or '/' ends the tag only where an attribute name could start. Quoted values are
        // consumed whole further down, so the same characters inside a name do no harm.
        if (xml[pos] == '>' || xml[pos] == '/') {
            const size_t end = xml.find('>', pos);
            if (end == std::string::npos) break;
            pos = end + 1;
            return attrs;
        }
        const size_t eq = xml.find('=', pos);
        if (eq == std::string::npos) break;
        std::string key = xml.substr(pos, eq - pos);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
        size_t q = eq + 1;
        while (q < xml.size() && std::isspace(static_cast<unsigned char>(xml[q]))) ++q;
        if (q >= xml.size() || (xml[q] != '"' && xml[q] != '\'')) break;
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside. Entities are decoded only after this search, so a &quot; cannot end the value
        // early.
        const size_t endq = xml.find(xml[q], q + 1);
        if (endq == std::string::npos) break;
        attrs[key] = unescape(xml.substr(q + 1, endq - q - 1));
        pos = endq + 1;
    }
    throw std::runtime_error(origin + ": malformed element in atlas descriptor");
}

int toInt(const std::map<std::string, std::string>& a, const char* key, const std::string& origin,
          const std::string& region, bool required) {
    const auto it = a.find(key);
    // An absent optional value counts as 0, but one that is present and malformed is an error
    // either way.
    if (it == a.end()) {
        if (required) throw std::runtime_error(origin + ": region " + region + " has no " + key);
        return 0;
    }
    try {
        size_t used = 0;
        // Reading as a double accepts values written as "12.0"; a fraction is cut off, so "12.7"
        // gives 12. The used count rejects trailing text such as "12px", and that throw is caught
        // just below to give the same message as a failed conversion.
        const double v = std::stod(it->second, &used);
        if (used != it->second.size()) throw std::invalid_argument(key);
        return static_cast<int>(v);
    } catch (const std::exception&) {
        throw std::runtime_error(origin + ": region " + region + " has a bad " + key + " \"" + it->second +
                                 "\"");
    }
}

}  // namespace

std::string AtlasXml::write(const AtlasDescriptor& atlas) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<TextureAtlas imagePath=\"" << escape(atlas.imagePath) << "\">\n";
    for (const SubTexture& s : atlas.regions) {
        out << "  <SubTexture name=\"" << escape(s.name) << "\" x=\"" << s.x << "\" y=\"" << s.y
            << "\" width=\"" << s.width << "\" height=\"" << s.height << "\"";
        // Frame attributes are written only for trimmed regions, and parse takes their presence as
        // the sign of trimming, so the flag survives a round trip.
        if (s.trimmed)
            out << " frameX=\"" << s.frameX << "\" frameY=\"" << s.frameY << "\" frameWidth=\""
                << s.frameWidth << "\" frameHeight=\"" << s.frameHeight << "\"";
        out << "/>\n";
    }
    out << "</TextureAtlas>\n";
    return out.str();
}

AtlasDescriptor AtlasXml::parse(const std::string& xml, const std::string& origin) {
    AtlasDescriptor atlas;
    const size_t root = xml.find("<TextureAtlas");
    if (root == std::string::npos) throw std::runtime_error(origin + ": no <TextureAtlas> element");
    size_t pos = root + std::char_traits<char>::length("<TextureAtlas");
    const auto rootAttrs = attributes(xml, pos, origin);
    // A missing imagePath is not an error; the field stays empty.
    if (const auto it = rootAttrs.find("imagePath"); it != rootAttrs.end()) atlas.imagePath = it->second;
    // Closing tags begin with "</" and so never match this search.
    while ((pos = xml.find("<SubTexture", pos)) != std::string::npos) {
        pos += std::char_traits<char>::length("<SubTexture");
        const auto a = attributes(xml, pos, origin);
        SubTexture s;
        const auto n = a.find("name");
        if (n == a.end() || n->second.empty()) throw std::runtime_error(origin + ": a region has no name");
        s.name = n->second;
        s.x = toInt(a, "x", origin, s.name, true);
        s.y = toInt(a, "y", origin, s.name, true);
        s.width = toInt(a, "width", origin, s.name, true);
        s.height = toInt(a, "height", origin, s.name, true);
        // One frame attribute is enough to mark the region as trimmed. After that both frame sizes
        // are required, while a missing frameX or frameY means no margin on that side.
        s.trimmed = a.count("frameWidth") || a.count("frameHeight") || a.count("frameX") || a.count("frameY");
        if (s.trimmed) {
            s.frameX = toInt(a, "frameX", origin, s.name, false);
            s.frameY = toInt(a, "frameY", origin, s.name, false);
            s.frameWidth = toInt(a, "frameWidth", origin, s.name, true);
            s.frameHeight = toInt(a, "frameHeight", origin, s.name, true);
        }
        atlas.regions.push_back(std::move(s));
    }
    return atlas;
}

AtlasDescriptor AtlasXml::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path);
}

}  // namespace atlas
