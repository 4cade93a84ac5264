#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::jsonview {

// The editor lays out a whole line to draw any of it: a line of megabytes (a long string value, a
// text without line breaks) takes seconds and gigabytes to show. The editor's copy of a text keeps of
// each longer line its two ends and a note of how many bytes it leaves out between them; offsets
// convert between the text and that copy.
// A text of at most about `longest` bytes for a cell, tooltip or message: a longer one keeps its two
// ends around "…", whole characters only.
std::string shortenedText(std::string_view text, std::size_t longest);

class ShortenedLines {
  public:
    // Keeps the text as it is.
    ShortenedLines() = default;
    // A line longer than keptStart + keptEnd bytes keeps its first keptStart and last keptEnd bytes;
    // note(n) stands in the copy for the n bytes left out between them.
    ShortenedLines(std::string_view text, std::size_t keptStart, std::size_t keptEnd,
                   const std::function<std::string(std::size_t left)>& note);

    bool empty() const { return cuts_.empty(); }
    // The editor's copy; empty when no line was shortened (the text itself is the copy).
    const std::string& editorText() const { return editorText_; }
    // Frees the copy once the editor holds it.
    void releaseEditorText() { std::string().swap(editorText_); }

    // An offset of the text in the copy: within a part left out, where its note starts.
    std::size_t toEditor(std::size_t offset) const;
    // An offset of the copy in the text: within a note, where the part left out starts.
    std::size_t toText(std::size_t editorOffset) const;

  private:
    struct Cut {
        std::size_t textStart, textEnd;      // the part of the text left out
        std::size_t editorStart, editorEnd;  // its note in the copy
    };
    std::vector<Cut> cuts_;
    std::string editorText_;
};

}  // namespace platform::jsonview
