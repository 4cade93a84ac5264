#pragma once

// The JSON window's statements, in the server's Oracle dialect, line by line: an entry's documents.

namespace log_document {

inline constexpr const char* kSentLines[] = {
    "select i.json_envio",
    "  from kravo_mat.integracao_log i     ",
    " where i.id_integracao_log = :id_integracao_log",
};
inline constexpr const char* kReturnedLines[] = {
    "select i.json_retorno",
    "  from kravo_mat.integracao_log i",
    " where i.id_integracao_log = :id_integracao_log",
};

}  // namespace log_document
