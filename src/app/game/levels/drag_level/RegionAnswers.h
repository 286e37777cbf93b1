#pragma once

#include <string>
#include <utility>
#include <vector>

namespace app {

/// What the player answered in one region of a drag level: each judged element's name with true
/// (placed right) or false (wrong), in the order in which they were judged. An element judged again
/// keeps its first place and takes the new verdict.
class RegionAnswers {
public:
    using Entry = std::pair<std::string, bool>;

    void set(const std::string& element, bool right) {
        for (auto& [name, verdict] : _entries)
            if (name == element) {
                verdict = right;
                return;
            }
        _entries.emplace_back(element, right);
    }
    /// The verdict of an element; false when it was not judged.
    bool right(const std::string& element) const {
        for (const auto& [name, verdict] : _entries)
            if (name == element) return verdict;
        return false;
    }
    bool contains(const std::string& element) const {
        for (const auto& [name, verdict] : _entries)
            if (name == element) return true;
        return false;
    }
    int rightCount() const {
        int n = 0;
        for (const auto& [name, verdict] : _entries) n += verdict ? 1 : 0;
        return n;
    }
    int size() const { return static_cast<int>(_entries.size()); }
    bool empty() const { return _entries.empty(); }
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

}  // namespace app
