#pragma once

#include <map>
#include <string>

namespace platform::ui {

// Translations of the grids' built-in texts, loaded from an INI file: one section per language index
// ("[1]", "[2]", ...) with lines "TextId=translated text". Until it is active, every text is the
// built-in one.
class TextLocalizer {
  public:
    // Raises std::runtime_error naming the file when it exists but cannot be read.
    void loadFromFile(const std::string& path);
    void setLanguageIndex(int index) { languageIndex_ = index; }
    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }

    std::string text(const std::string& id, const std::string& builtIn) const;

  private:
    std::map<int, std::map<std::string, std::string>> sections_;
    int languageIndex_ = 0;
    bool active_ = false;
};

}  // namespace platform::ui
