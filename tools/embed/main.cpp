// mundora_embed LIST OUT_CPP OUT_DIR
//
// LIST holds one entry a line, fields separated by tabs:
//   file <name> <path>                 a file embedded byte for byte
//   merge <name> <path> [<path> ...]   JSON objects merged into one (first key wins)
//
// The data is pulled in with the assembler's .incbin, which keeps big files out
// of the compiler. Each entry's content hash is written into the source so that a
// changed file changes the source (and so defeats stale compiler caches).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string path;  // the file that is embedded (a merged file lives in OUT_DIR)
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

std::uint64_t fnv1a(const std::string& data) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

nlohmann::json parseJson(const std::string& path, const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": not valid JSON (" + e.what() + ")");
    }
}

// A translation table is a flat object of texts; the first file that gives a key
// keeps it, and a different text elsewhere is reported (it would never show).
std::string mergeTables(const std::string& name, const std::vector<std::string>& paths) {
    nlohmann::ordered_json merged = nlohmann::ordered_json::object();
    std::map<std::string, std::string> origin;
    for (const auto& path : paths) {
        auto text = readFile(path);
        nlohmann::ordered_json table;
        try {
            table = nlohmann::ordered_json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path + ": not valid JSON (" + e.what() + ")");
        }
        if (!table.is_object())
            throw std::runtime_error(path + ": a translation table must be a JSON object");
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it.value().is_string())
                throw std::runtime_error(path + ": the value of " + it.key() + " is not a text");
            auto found = merged.find(it.key());
            if (found == merged.end()) {
                merged[it.key()] = it.value();
                origin[it.key()] = path;
            } else if (*found != it.value()) {
                std::cerr << "mundora_embed: warning: " << name << ": " << it.key() << " in " << path
                          << " differs from " << origin[it.key()] << "; the first is kept\n";
            }
        }
    }
    return merged.dump(1) + "\n";
}

std::string escapeAsm(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string escapeCpp(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: mundora_embed LIST OUT_CPP OUT_DIR\n";
        return 2;
    }
    try {
        const std::string listPath = argv[1];
        const fs::path outCpp = argv[2];
        const fs::path outDir = argv[3];
        std::istringstream list(readFile(listPath));
        std::vector<Entry> entries;
        std::string line;
        int lineNo = 0;
        while (std::getline(list, line)) {
            ++lineNo;
            if (line.empty()) continue;
            auto f = splitTabs(line);
            if (f.size() < 3)
                throw std::runtime_error(listPath + ":" + std::to_string(lineNo) + ": bad entry");
            Entry e;
            e.name = f[1];
            for (const auto& other : entries)
                if (other.name == e.name)
                    throw std::runtime_error(listPath + ": " + e.name + " is listed twice");
            std::string content;
            if (f[0] == "file") {
                e.path = fs::absolute(f[2]).string();
                content = readFile(e.path);
                if (fs::path(e.path).extension() == ".json") parseJson(e.path, content);
            } else if (f[0] == "merge") {
                std::vector<std::string> paths(f.begin() + 2, f.end());
                content = mergeTables(e.name, paths);
                auto merged = fs::absolute(outDir / (e.name + ".json"));
                writeFile(merged, content);
                e.path = merged.string();
            } else {
                throw std::runtime_error(listPath + ":" + std::to_string(lineNo) + ": unknown kind " + f[0]);
            }
            e.size = content.size();
            e.hash = fnv1a(content);
            entries.push_back(e);
        }

        std::ostringstream src;
        src << "// Generated by mundora_embed from " << listPath << ". Do not edit.\n"
            << "#include \"app/embedded/EmbeddedEntry.h\"\n\n#include <cstddef>\n\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const std::string sym = "mundora_embedded_" + std::to_string(i);
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.hash));
            src << "// " << e.name << " (" << e.size << " bytes, hash " << hash << ")\n"
                << "__asm__(\".pushsection .rodata\\n.balign 16\\n.global " << sym << "\\n.hidden " << sym
                << "\\n"
                << sym << ":\\n.incbin \\\"" << escapeCpp(escapeAsm(e.path))
                << "\\\"\\n.byte 0\\n.popsection\\n\");\n"
                << "extern \"C\" const unsigned char " << sym << "[];\n\n";
        }
        src << "namespace app {\n\nconst EmbeddedEntry EMBEDDED_ENTRIES[] = {\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            src << "    {\"" << escapeCpp(e.name) << "\", mundora_embedded_" << i << ", " << e.size
                << "u},\n";
        }
        if (entries.empty()) src << "    {\"\", nullptr, 0u},\n";
        src << "};\nconst std::size_t EMBEDDED_ENTRY_COUNT = " << entries.size()
            << ";\n\n}  // namespace app\n";
        writeFile(outCpp, src.str());
    } catch (const std::exception& e) {
        std::cerr << "mundora_embed: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
