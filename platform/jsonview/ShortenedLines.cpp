/*
 * Cuts the middle out of long text, either one string for display or each overlong line of a
 * document, and converts offsets between the full text and the shortened copy. The constructor
 * walks the text once from start to end, so the cuts are stored in ascending order in both
 * coordinates. The two converters depend on that order, since they find the last cut at or before
 * an offset by binary search.
 */
#include "platform/jsonview/ShortenedLines.h"

#include <algorithm>
#include <cstring>

namespace platform::jsonview {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string shortenedText(std::string_view text, std::size_t longest) {
    if (text.size() <= longest)
        return std::string(text);
    // The ellipsis comes on top of the limit: with longest 10, 100 ASCII bytes keep 0 to 4 and 95
    // to 99.
    std::size_t head = longest / 2;
    while (head > 0 && isContinuationByte(text[head]))
        --head;
    std::size_t tail = text.size() - longest / 2;
    while (tail < text.size() && isContinuationByte(text[tail]))
        ++tail;
    return std::string(text.substr(0, head)) + "…" + std::string(text.substr(tail));
}

ShortenedLines::ShortenedLines(std::string_view text, std::size_t keptStart, std::size_t keptEnd,
                               const std::function<std::string(std::size_t)>& note) {
    std::size_t copied = 0;
    for (std::size_t lineStart = 0; lineStart < text.size();) {
        const void* found = std::memchr(text.data() + lineStart, '\n', text.size() - lineStart);
        const std::size_t next =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1 : text.size();
        // The line break, \n or \r\n, is neither counted nor cut, so the copy keeps it.
        std::size_t lineEnd = found ? next - 1 : next;
        if (lineEnd > lineStart && text[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd - lineStart > keptStart + keptEnd) {
            // A character is kept whole or left out whole.
            std::size_t cut = lineStart + keptStart;
            while (cut > lineStart && isContinuationByte(text[cut]))
                --cut;
            std::size_t resume = lineEnd - keptEnd;
            while (resume < lineEnd && isContinuationByte(text[resume]))
                ++resume;
            if (cuts_.empty())
                editorText_.reserve(text.size() / 2);
            editorText_.append(text, copied, cut - copied);
            const std::size_t noteStart = editorText_.size();
            editorText_ += note(resume - cut);
            cuts_.push_back({cut, resume, noteStart, editorText_.size()});
            copied = resume;
        }
        lineStart = next;
    }
    if (!cuts_.empty())
        editorText_.append(text, copied);
}

std::size_t ShortenedLines::toEditor(std::size_t offset) const {
    const auto after =
        std::ranges::upper_bound(cuts_, offset, {}, [](const Cut& cut) { return cut.textStart; });
    if (after == cuts_.begin())
        return offset;
    // With text 10 to 110 replaced by a note at 10 to 30, offset 50 gives 10 and 115 gives 30 + 5
    // = 35; toText turns 35 back into 115.
    const Cut& cut = *(after - 1);
    return offset < cut.textEnd ? cut.editorStart : cut.editorEnd + (offset - cut.textEnd);
}

std::size_t ShortenedLines::toText(std::size_t editorOffset) const {
    const auto after =
        std::ranges::upper_bound(cuts_, editorOffset, {}, [](const Cut& cut) { return cut.editorStart; });
    if (after == cuts_.begin())
        return editorOffset;
    const Cut& cut = *(after - 1);
    return editorOffset < cut.editorEnd ? cut.textStart : cut.textEnd + (editorOffset - cut.editorEnd);
}

}  // namespace platform::jsonview
