// Merges placeable-element files ({"positionnable": [...]}) into one, in argument order, refusing
// a record without name or type and the same name twice with the same type.
// Usage: geo_merge_positionnable OUT.json IN.json...
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Each record keeps its keys in the order of the input file, because ordered_json does not sort
// them. Errors carry the path, so main can report them without adding context.
nlohmann::ordered_json readList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    nlohmann::ordered_json root;
    try {
        root = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(path + ": not valid JSON: " + e.what());
    }
    // The test for an object and for the key comes before the lookup, since [] on this non-const
    // value would insert a missing key as null.
    if (!root.is_object() || !root.contains("positionnable") || !root["positionnable"].is_array())
        throw std::runtime_error(path + ": expected an object whose \"positionnable\" key holds a list");
    return root["positionnable"];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: geo_merge_positionnable OUT.json IN.json...\n";
        return 2;
    }
    try {
        nlohmann::ordered_json merged = nlohmann::ordered_json::array();
        // Shared by the whole run, so a pair repeated in two different files is refused just like
        // one repeated within a file. The same name under another type passes.
        std::set<std::pair<std::string, std::string>> seen;
        for (int i = 2; i < argc; ++i) {
            const auto list = readList(argv[i]);
            for (std::size_t k = 0; k < list.size(); ++k) {
                const auto& r = list[k];
                // Each contains() must stay ahead of its lookup, because [] on a const object
                // requires the key to exist. The record number in the message counts from 0.
                if (!r.is_object() || !r.contains("name") || !r["name"].is_string() || !r.contains("type") ||
                    !r["type"].is_string() || !r.contains("position") || !r["position"].is_string())
                    throw std::runtime_error(std::string(argv[i]) + ": record " + std::to_string(k) +
                                             " lacks a name, type or position text");
                if (!seen.insert({r["name"].get<std::string>(), r["type"].get<std::string>()}).second)
                    throw std::runtime_error(std::string(argv[i]) + ": " + r["name"].get<std::string>() +
                                             " (" + r["type"].get<std::string>() + ") appears twice");
                merged.push_back(r);
            }
        }
        nlohmann::ordered_json root;
        root["positionnable"] = merged;
        // OUT is opened only after every input has been read and checked, so a refused record
        // leaves an existing OUT as it was, and OUT may also be named as an input.
        std::ofstream out(argv[1]);
        out << root.dump(1) << "\n";
        if (!out) throw std::runtime_error(std::string(argv[1]) + ": cannot be written");
    } catch (const std::exception& e) {
        std::cerr << "geo_merge_positionnable: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
