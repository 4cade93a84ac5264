#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// Lines of a text, without their line breaks (LF or CR LF).
std::vector<std::string> splitLines(std::string_view text);

// The text of a statement as a list of lines. Whoever owns it hears of every change.
class SqlLines {
  public:
    explicit SqlLines(std::function<void()> onChange = {}) : onChange_(std::move(onChange)) {}
    SqlLines(const SqlLines&) = delete;
    SqlLines& operator=(const SqlLines&) = delete;

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](int index) const { return lines_.at(index); }
    const std::vector<std::string>& lines() const { return lines_; }

    void add(std::string line);
    void clear();
    void erase(int index);
    void truncate(int count);  // keeps the first `count` lines
    void setText(std::string_view text);
    void assign(const std::vector<std::string>& lines);
    // Lines joined, each ended by a line break.
    std::string text() const;

  private:
    void changed() {
        if (onChange_)
            onChange_();
    }

    std::vector<std::string> lines_;
    std::function<void()> onChange_;
};

}  // namespace platform::db
