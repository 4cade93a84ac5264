#pragma once

// The resend preview's statement, in the server's Oracle dialect, line by line.

namespace resend_preview {

// What the entry sent, and what names the exchange.
inline constexpr const char* kSentLines[] = {
    "select i.json_envio,",
    "       i.identificador,",
    "       nvl(i.chave_caracter,i.chave) chave,",
    "       i.data_criacao_log",
    "  from kravo_mat.integracao_log i",
    " where i.id_integracao_log = :id_integracao_log",
};

}  // namespace resend_preview
