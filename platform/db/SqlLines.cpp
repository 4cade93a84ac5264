/*
 * Holds statement text as lines and calls changed() after each edit, so the listener sees the new
 * content. Line breaks are normalised on the way through: setText("a\r\nb") makes text() return
 * "a\nb\n".
 */
#include "platform/db/SqlLines.h"

namespace platform::db {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line break adds no empty line, while one in the middle does: "a\n\nb\n" gives "a",
    // "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void SqlLines::add(std::string line) {
    lines_.push_back(std::move(line));
    changed();
}

void SqlLines::clear() {
    lines_.clear();
    changed();
}

// The index must be within the list; it is not checked here.
void SqlLines::erase(int index) {
    lines_.erase(lines_.begin() + index);
    changed();
}

// The listener is called even when nothing is cut. The count must not be negative.
void SqlLines::truncate(int count) {
    if (count < static_cast<int>(lines_.size()))
        lines_.resize(count);
    changed();
}

void SqlLines::setText(std::string_view text) {
    lines_ = splitLines(text);
    changed();
}

void SqlLines::assign(const std::vector<std::string>& lines) {
    lines_ = lines;
    changed();
}

std::string SqlLines::text() const {
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return text;
}

}  // namespace platform::db
