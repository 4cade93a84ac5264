/*
 * Turns the library's JSON Patch between two documents into change kinds with readable paths, and
 * counts them for a summary. diffJson handles the operations in patch order, and displayPath walks
 * each pointer through a document to tell array indices from member names. The counters for
 * appended elements are shared by all operations of one diffJson call, so that order matters.
 */
#include "platform/json/JsonDiff.h"

#include <map>

#include "platform/json/JsonOutline.h"

namespace platform::json {
namespace {

// Splits an RFC 6901 pointer into its unescaped tokens.
std::vector<std::string> pointerTokens(const std::string& pointer) {
    std::vector<std::string> tokens;
    // Starts past the leading slash. The <= lets a trailing slash yield an empty last token: "/a/"
    // gives "a" and "", while the empty pointer gives none.
    for (std::size_t at = 1; at <= pointer.size();) {
        const std::size_t slash = std::min(pointer.find('/', at), pointer.size());
        std::string token;
        for (std::size_t i = at; i < slash; ++i) {
            if (pointer[i] == '~' && i + 1 < slash) {
                // Each escape is decoded once, left to right, so "~01" becomes "~1" and not "/".
                token += pointer[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                token += pointer[i];
            }
        }
        tokens.push_back(std::move(token));
        at = slash + 1;
    }
    return tokens;
}

// Reverses the unescaping in pointerTokens, so that displayPath can rebuild a parent pointer the
// library resolves to the same place.
std::string escapedToken(const std::string& token) {
    std::string escaped;
    for (const char c : token)
        escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return escaped;
}

// The path of a pointer into the document, steps read as indices where the document has arrays. "-"
// (an element appended to an array of before) becomes the index that element takes.
std::string displayPath(const Json& document, const Json& before, const std::string& pointer,
                        std::map<std::string, int>& appended) {
    std::string path;
    std::string parentPointer;
    // Becomes null once the path leaves the document; the tokens after that are written as member
    // names.
    const Json* at = &document;
    for (const std::string& token : pointerTokens(pointer)) {
        if (at && at->is_array()) {
            std::string index = token;
            if (token == "-") {
                const std::size_t original = before.at(Json::json_pointer(parentPointer)).size();
                // If the array had 3 elements in before, the first "-" becomes index 3 and the
                // next 4. Counting per parent pointer keeps separate arrays apart.
                index = std::to_string(original + static_cast<std::size_t>(appended[parentPointer]++));
            }
            path += "[" + index + "]";
            const std::size_t i = std::stoul(index);
            at = i < at->size() ? &(*at)[i] : nullptr;
        } else {
            path += pathStep(token, path.empty());
            at = at && at->is_object() && at->contains(token) ? &(*at)[token] : nullptr;
        }
        parentPointer += "/" + escapedToken(token);
    }
    return path;
}

// Zero takes the plural form, as in "0 removidos".
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<JsonChange> diffJson(const Json& before, const Json& after) {
    std::vector<JsonChange> changes;
    std::map<std::string, int> appended;
    for (const Json& operation : Json::diff(before, after)) {
        const auto& op = operation.at("op").get_ref<const std::string&>();
        const auto& pointer = operation.at("path").get_ref<const std::string&>();
        // Json::diff emits only add, remove and replace, so the remaining case is a replaced
        // value.
        const ChangeKind kind = op == "add"      ? ChangeKind::Added
                                : op == "remove" ? ChangeKind::Removed
                                                 : ChangeKind::Changed;
        // An added value exists only in after and a removed one only in before, so each path is
        // walked in the document that holds it. Replacing the whole document gives an empty path.
        changes.push_back(
            {kind, displayPath(kind == ChangeKind::Added ? after : before, before, pointer, appended)});
    }
    return changes;
}

std::string diffSummary(const std::vector<JsonChange>& changes) {
    std::size_t changed = 0, added = 0, removed = 0;
    // The conditional selects the counter itself, not a copy, so the increment reaches the right
    // variable.
    for (const JsonChange& change : changes)
        ++(change.kind == ChangeKind::Changed ? changed : change.kind == ChangeKind::Added ? added : removed);
    return counted(changed, "alterado", "alterados") + ", " + counted(added, "incluído", "incluídos") + ", " +
           counted(removed, "removido", "removidos");
}

}  // namespace platform::json
