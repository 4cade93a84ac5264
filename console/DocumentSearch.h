#pragma once

#include <string>
#include <vector>

// The search for a text inside the documents sent and received over a period of a resource, beside
// the key search: the entries whose document holds the text, in any case and with its wildcards
// taken as plain characters, served by the documents' trigram indexes in the months of the period.
namespace documentsearch {

// A trigram index finds no shorter text; the search refuses it rather than read every document.
inline constexpr int kLeastCharacters = 3;

// The condition on the log's entries "i" that a period's search adds, with the parameter :texto.
const std::vector<std::string>& conditionLines();

}  // namespace documentsearch
