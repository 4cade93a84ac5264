#include "console/DocumentSearch.h"

namespace documentsearch {

const std::vector<std::string>& conditionLines() {
    static const std::vector<std::string> lines{
        "   and (i.json_envio ilike kravo_mat.padrao_contem(:texto)",
        "        or i.json_retorno ilike kravo_mat.padrao_contem(:texto))",
    };
    return lines;
}

std::vector<std::pair<int, int>> occurrences(const QString& document, const QString& text) {
    std::vector<std::pair<int, int>> found;
    if (text.isEmpty())
        return found;
    for (qsizetype at = document.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = document.indexOf(text, at + text.size(), Qt::CaseInsensitive))
        found.emplace_back(static_cast<int>(at), static_cast<int>(text.size()));
    return found;
}

}  // namespace documentsearch
