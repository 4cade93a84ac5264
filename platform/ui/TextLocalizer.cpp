/*
 * Parses an INI file into one map of texts per language index and looks ids up in it, falling back
 * to the caller's built-in text when no translation applies. Loading, choosing the index and
 * activating are separate steps that may come in either order.
 */
#include "platform/ui/TextLocalizer.h"

#include <fstream>
#include <stdexcept>

namespace platform::ui {

void TextLocalizer::loadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open file \"" + path + "\"");
    // Cleared once the file is open, so a path that fails to open leaves the earlier texts in
    // place.
    sections_.clear();
    std::map<std::string, std::string>* section = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            try {
                // std::stoi reads leading digits, so "[2 x]" also opens section 2; a repeated
                // section continues the same map.
                section = &sections_[std::stoi(line.substr(1, line.size() - 2))];
            } catch (const std::logic_error&) {
                section = nullptr;  // a section that is no language index is ignored
            }
            continue;
        }
        const size_t eq = line.find('=');
        // "A=b=c" gives the id "A" with the text "b=c"; "=b" has eq 0 and is dropped.
        if (section && eq != std::string::npos && eq > 0)
            (*section)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (in.bad())
        throw std::runtime_error("Cannot read file \"" + path + "\"");
}

std::string TextLocalizer::text(const std::string& id, const std::string& builtIn) const {
    if (!active_)
        return builtIn;
    auto section = sections_.find(languageIndex_);
    if (section == sections_.end())
        return builtIn;
    auto it = section->second.find(id);
    return it == section->second.end() ? builtIn : it->second;
}

}  // namespace platform::ui
