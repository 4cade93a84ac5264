#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform::soap {

// Entries in registration order, keyed by the C++ type that stands for each. The runtime keys its
// registries this way, so two types of the same name are distinct entries, and a repeated
// registration of one and the same type is ignored. Entries never move, so references handed out
// stay valid while later units register.
template <class Entry>
class TypeKeyedTable {
  public:
    void add(std::type_index key, Entry entry) {
        if (std::ranges::find(keys_, key) != keys_.end()) {
            return;
        }
        keys_.push_back(key);
        entries_.push_back(std::move(entry));
    }

    // Null where the type was never registered.
    const Entry* find(std::type_index key) const {
        const auto found = std::ranges::find(keys_, key);
        return found == keys_.end() ? nullptr : &entries_[found - keys_.begin()];
    }

    const std::deque<Entry>& entries() const { return entries_; }

  private:
    std::vector<std::type_index> keys_;
    std::deque<Entry> entries_;
};

// The readable name of a C++ type, for error messages.
std::string typeName(std::type_index type);

}  // namespace platform::soap
