/*
 * Turns a parsed JSON value and the text it came from into a flat list of nodes that know their
 * byte range, parent and children. One forward pass appends a parent before its children, so
 * starts rise along the list, and the search by offset depends on that order. Names, types and
 * counts come from the value, positions and leaf texts from the text, so the two must agree in
 * member order. Paths are derived by climbing parents, and the index from path to node is filled
 * at the first lookup.
 */
#include "platform/json/JsonOutline.h"

#include <algorithm>
#include <stdexcept>

namespace platform::json {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

NodeKind kindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return NodeKind::Object;
        case Json::value_t::array:
            return NodeKind::Array;
        case Json::value_t::string:
            return NodeKind::String;
        case Json::value_t::boolean:
            return NodeKind::Boolean;
        case Json::value_t::null:
            return NodeKind::Null;
        // The signed, unsigned and floating-point types of nlohmann-json all end here.
        default:
            return NodeKind::Number;
    }
}

// Walks the value and its text together: each value's text is found where the previous one ended.
class OutlineBuilder {
  public:
    OutlineBuilder(std::string_view text, std::vector<OutlineNode>& nodes) : text_(text), nodes_(nodes) {}

    // Recurses once per nesting level and returns the new node's index. For {"a":[5]} the root
    // spans 0 to 9, member a starts at 1 with its value at 5 and ends at 8, and the element spans
    // 6 to 7; ends are exclusive.
    int add(const Json& value, int parent, std::string name, int index) {
        skipSeparators();
        const std::size_t start = pos_;
        // The parent's kind has to be stored before its children are added, as it decides whether
        // a name precedes the value. The name is skipped, not compared with the one given.
        if (parent >= 0 && nodes_[static_cast<std::size_t>(parent)].kind == NodeKind::Object) {
            skipString();
            skipSeparators();
            expect(':');
            ++pos_;
            skipSeparators();
        }
        const int self = static_cast<int>(nodes_.size());
        OutlineNode& node = nodes_.emplace_back();
        node.parent = parent;
        node.name = std::move(name);
        node.index = index;
        node.kind = kindOf(value);
        node.start = start;
        node.valueStart = pos_;
        if (value.is_object() || value.is_array()) {
            ++pos_;
            int child = 0;
            std::vector<int> children;
            children.reserve(value.size());
            if (value.is_object()) {
                for (const auto& [memberName, member] : value.items())
                    children.push_back(add(member, self, memberName, child++));
            } else {
                for (const Json& element : value)
                    children.push_back(add(element, self, {}, child++));
            }
            skipSeparators();
            expect(value.is_object() ? '}' : ']');
            ++pos_;
            // Looked up again by index: the recursive calls append to the vector, and a
            // reallocation would leave the earlier reference dangling.
            OutlineNode& done = nodes_[static_cast<std::size_t>(self)];
            done.children = std::move(children);
            done.end = pos_;
        } else {
            if (value.is_string())
                skipString();
            else
                skipScalar();
            OutlineNode& done = nodes_[static_cast<std::size_t>(self)];
            done.end = pos_;
            // The leaf keeps its spelling in the text: a string with its quotes and escapes, a
            // number with digits such as 1.50.
            done.value.assign(text_.substr(done.valueStart, pos_ - done.valueStart));
        }
        return self;
    }

  private:
    void skipSeparators() {
        while (pos_ < text_.size() && (isBlank(text_[pos_]) || text_[pos_] == ','))
            ++pos_;
    }
    void skipString() {
        expect('"');
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_)
            if (text_[pos_] == '\\')
                ++pos_;
        expect('"');
        ++pos_;
    }
    void skipScalar() {
        while (pos_ < text_.size() && !isBlank(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != ']' &&
               text_[pos_] != '}')
            ++pos_;
    }
    void expect(char c) const {
        // The bounds test comes first because a skip may have run past the end of a cut text.
        if (pos_ >= text_.size() || text_[pos_] != c)
            throw JsonError("The text does not match its value at byte " + std::to_string(pos_));
    }

    std::string_view text_;
    std::vector<OutlineNode>& nodes_;
    std::size_t pos_ = 0;
};

// Counts the value itself too: {"a":[1,2]} gives 4.
std::size_t valueCount(const Json& value) {
    std::size_t count = 1;
    if (value.is_object())
        for (const auto& member : *value.get_ptr<const Json::object_t*>())
            count += valueCount(member.second);
    else if (value.is_array())
        for (const Json& element : *value.get_ptr<const Json::array_t*>())
            count += valueCount(element);
    return count;
}

// ASCII only, so a name with an accented letter is written in brackets.
bool isIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

// After a first step, b gives .b, while a name such as x y gives ["x y"] in either position.
std::string pathStep(std::string_view name, bool first) {
    if (isIdentifier(name))
        return (first ? "" : ".") + std::string(name);
    std::string step = "[\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            step += '\\';
        step += c;
    }
    return step + "\"]";
}

const char* nodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Object:
            return "objeto";
        case NodeKind::Array:
            return "lista";
        case NodeKind::String:
            return "texto";
        case NodeKind::Number:
            return "número";
        case NodeKind::Boolean:
            return "lógico";
        case NodeKind::Null:
            break;
    }
    return "nulo";
}

JsonOutline::JsonOutline(const Json& value, std::string_view text) {
    // Counted first, so that the nodes of a document of millions of values are not moved as they grow.
    nodes_.reserve(valueCount(value));
    OutlineBuilder(text, nodes_).add(value, -1, {}, 0);
}

// The root adds no step, so its path is empty; in {"a":[5,{"b":1}]} the innermost member gives
// a[1].b.
std::string JsonOutline::path(int index) const {
    std::vector<int> chain;
    for (int at = index; node(at).parent >= 0; at = node(at).parent)
        chain.push_back(at);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const OutlineNode& step = node(*it);
        if (node(step.parent).kind == NodeKind::Array)
            text += "[" + std::to_string(step.index) + "]";
        else
            text += pathStep(step.name, text.empty());
    }
    return text;
}

// Takes the last node starting at or before the offset, then climbs until one contains it. In
// {"a":1, "b":2} offset 7 first finds a, which ended at 6, and so yields the root. Offsets outside
// the root also yield 0.
int JsonOutline::nodeAt(std::size_t offset) const {
    const auto after = std::upper_bound(nodes_.begin(), nodes_.end(), offset,
                                        [](std::size_t at, const OutlineNode& n) { return at < n.start; });
    if (after == nodes_.begin())
        return 0;
    int at = static_cast<int>(after - nodes_.begin()) - 1;
    while (at > 0 && offset >= node(at).end)
        at = node(at).parent;
    return at;
}

// Matches only the exact spelling that path() produces; the empty string finds the root. If two
// nodes share a path, emplace keeps the earlier one.
int JsonOutline::findPath(const std::string& path) const {
    if (byPath_.empty()) {
        byPath_.reserve(nodes_.size());
        for (int i = 0; i < size(); ++i)
            byPath_.emplace(this->path(i), i);
    }
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? -1 : found->second;
}

}  // namespace platform::json
