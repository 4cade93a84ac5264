/*
 * Holds the SQL lines that continue a where clause, bracketed so that either document may match
 * the one :texto parameter.
 */
#include "console/DocumentSearch.h"

namespace documentsearch {

const std::vector<std::string>& conditionLines() {
    static const std::vector<std::string> lines{
        "   and (i.json_envio ilike kravo_mat.padrao_contem(:texto)",
        "        or i.json_retorno ilike kravo_mat.padrao_contem(:texto))",
    };
    return lines;
}

}  // namespace documentsearch
