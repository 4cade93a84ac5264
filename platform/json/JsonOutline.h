#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/json/Json.h"

namespace platform::json {

enum class NodeKind { Object, Array, String, Number, Boolean, Null };

// One value of a document and where its text lies.
struct OutlineNode {
    int parent = -1;   // -1 for the root
    std::string name;  // the member's name; empty for array elements and the root
    int index = 0;     // position among the parent's children
    NodeKind kind = NodeKind::Null;
    std::string value;  // a scalar as written in the text; empty for objects and arrays
    std::vector<int> children;
    std::size_t start = 0;  // byte offset of the member's name, or of the value when it has none
    std::size_t valueStart = 0;
    std::size_t end = 0;  // one past the value's last byte
};

// The values of a document in document order (the root first, each value before its children),
// with their places in the document's text. The text must be the value written as JSON text with
// members in the value's order, as the readable layout writes it.
class JsonOutline {
  public:
    JsonOutline(const Json& value, std::string_view text);

    const std::vector<OutlineNode>& nodes() const { return nodes_; }
    const OutlineNode& node(int index) const { return nodes_.at(static_cast<std::size_t>(index)); }
    int size() const { return static_cast<int>(nodes_.size()); }

    // "recebimento[2].peso"; names that are not plain identifiers are written ["a b"]. The root's
    // path is empty.
    std::string path(int index) const;
    // The innermost value whose text (member name included) holds the offset; the root when none.
    int nodeAt(std::size_t offset) const;
    // -1 when no value has that path.
    int findPath(const std::string& path) const;

  private:
    std::vector<OutlineNode> nodes_;
    mutable std::unordered_map<std::string, int> byPath_;
};

const char* nodeKindName(NodeKind kind);

// A member name as a path step: ".name" for plain identifiers, ["name"] otherwise.
std::string pathStep(std::string_view name, bool first);

}  // namespace platform::json
