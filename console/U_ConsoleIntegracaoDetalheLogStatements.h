#pragma once

// The log viewer's statements, in the server's Oracle dialect, line by line: the search's filter
// lines are written once, here, and joined to each statement that lists or counts the search's
// entries.

namespace log_viewer {

// The entries' columns and tables, as the specified statement lists them; a filter and the order
// follow.
inline constexpr const char* kLogHeadLines[] = {
    "select i.id_integracao_log,",
    "       i.id_integracao_recurso,",
    "       i.timestamp_log,",
    "       i.identificador,",
    "       nvl(i.chave_caracter,i.chave) chave,",
    "       i.situacao,",
    "       to_char(substr(i.json_envio,1,200)) json_envio,",
    "       to_char(substr(i.json_retorno,1,200)) json_retorno,",
    "       substr(i.mensagem_retorno,1,200)mensagem_retorno,",
    "       0 selecionado,",
    "       i.resolve_integracao,",
    "       i.id_resolve_integracao,",
    "       r.stored_procedure||'_RESOLVE' stored_procedure,",
    "       substr(i.informacoes,1,200) informacoes,",
    "       r.nome_recurso,",
    "       api.nome,",
    "       r.gravar_log_subitem,",
    "       i.data_criacao_log,",
    "       i.codigo_empresa",
    "  from kravo_mat.integracao_log i",
    "     , kravo_mat.integracao_recurso r",
    "     , kravo_mat.integracao_api api",
    " where r.id_integracao_recurso = i.id_integracao_recurso",
    "   and api.id_integracao_api   = r.id_integracao_api",
    "   and i.id_integracao_recurso = :id_integracao_recurso",
};

// The period, situation and company of the search, on the entries "i". Each flag's test stands on
// its own, so that once the flags are bound the server keeps only the test they choose: written as
// a comparison of the column with itself when a flag is off, the filter left the planner expecting a
// handful of rows where a year holds millions. The rows are those of the comparisons it replaces
// (a null situation is never listed; company 0 lists every company and none).
inline constexpr const char* kPeriodFilterLines[] = {
    "   and i.data_criacao_log between :data_ini and :data_fim",
    "   and (   (:erro = 1 and upper(i.situacao) = 'ERRO')",
    "        or (:erro <> 1 and :ok = 1 and upper(i.situacao) = 'OK')",
    "        or (:erro <> 1 and :ok <> 1 and i.situacao is not null))",
    "   and (:codigo_empresa = 0 or i.codigo_empresa = :codigo_empresa)",
};

// The key search: a key, or its beginning, anywhere in the resource's log.
inline constexpr const char* kKeyFilterLines[] = {
    "   and nvl(i.chave_caracter,i.chave) like :chave || '%' escape '\\'",
};

// The newest entries first, a page at a time: the window holds no more than it lists. The page's
// ids are chosen first, from the resource's index alone; then only their rows are read, each from
// its month's key (id and date).
inline constexpr const char* kPageHeadLines[] = {
    "   and (i.id_integracao_log, i.data_criacao_log) in (",
    "       select i.id_integracao_log, i.data_criacao_log",
    "         from kravo_mat.integracao_log i",
    "        where i.id_integracao_recurso = :id_integracao_recurso",
};
inline constexpr const char* kLogTailLines[] = {
    "        order by i.id_integracao_log desc",
    "        fetch first :limite rows only)",
    "order by id_integracao_log desc",
};

// How many entries the search finds, counted up to one more than the window says exactly.
inline constexpr const char* kTotalHeadLines[] = {
    "select count(*) total",
    "  from (select 1",
    "          from kravo_mat.integracao_log i",
    "         where i.id_integracao_recurso = :id_integracao_recurso",
};

// The sub-items of the listed entries: those of the search's entries between the smallest and the
// largest id listed, which are the entries listed. The grid shows, marks and runs no others, and the
// log holds millions of them. The log is kept in months: read from the sub-items' table with their
// entry's date (the columns of the view INTEGRACAO_LOG_ITEM), each entry's sub-items are looked up
// in its own month, not in every month's index; the ids' range, said of the sub-items too, keeps
// the planner from hashing every month's sub-items.
inline constexpr const char* kLogItemHeadLines[] = {
    "select  0 selecionado,",
    "        r.id_integracao_log_item, r.id_integracao_log, r.chave, r.situacao, r.arquivo_envio,",
    "        r.arquivo_retorno, r.mensagem_retorno, r.resolve_integracao,",
    "       e.stored_procedure||'_RESOLVE' stored_procedure",
    "from kravo_mat.integracao_log_item_dados r,",
    "     kravo_mat.integracao_recurso e,",
    "     kravo_mat.integracao_log i",
    "where i.id_integracao_log = r.id_integracao_log",
    "  and r.data_criacao_log = i.data_criacao_log",
    "  and r.id_integracao_log between :id_menor and :id_maior",
    "  and e.id_integracao_recurso = i.id_integracao_recurso",
    "  and i.id_integracao_recurso = :id_integracao_recurso",
    "  and i.id_integracao_log between :id_menor and :id_maior",
};

inline constexpr const char* kPresetDatesLines[] = {
    "SELECT TRUNC(SYSDATE) HOJE,",
    "       SYSDATE - INTERVAL '1' HOUR HOJE_DATETIME_INICIAL,",
    "       SYSDATE + INTERVAL '1' HOUR HOJE_DATETIME_FINAL,",
    "       TRUNC(SYSDATE - 1)          ONTEM,",
    "",
    // NEXT_DAY looks after the given day: counted from the day before, a Saturday ends its own week.
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) - 6 ESTA_SEMANA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) ESTA_SEMANA_FINAL,",
    "",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) - 6 SEMANA_PASSADA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) SEMANA_PASSADA_FINAL,",
    "",
    "       TRUNC(SYSDATE, 'MM') ESTE_MES_INICIAL,",
    "       TRUNC(LAST_DAY(SYSDATE)) ESTE_MES_FINAL,",
    "",
    "       TRUNC(ADD_MONTHS(SYSDATE,-1), 'MM') MES_PASSADO_INICIAL,",
    "       TRUNC(LAST_DAY(ADD_MONTHS(SYSDATE, - 1))) MES_PASSADO_FINAL,",
    "",
    "       TO_CHAR(SYSDATE - INTERVAL '1' HOUR, 'HH24:MI') HORARIO_INICIAL,",
    "       TO_CHAR(SYSDATE + INTERVAL '1' HOUR, 'HH24:MI') HORARIO_FINAL",
    "",
    "FROM DUAL",
};

inline constexpr const char* kCompanyLines[] = {
    "SELECT *",
    "FROM (",
    "    SELECT",
    "        e.codigo_empresa,",
    "        '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social AS razao_social",
    "    FROM",
    "        kravo_fis.empresa e",
    // One probe per company, not the resource's whole history: the companies whose code (0 for none)
    // occurs in the resource's log.
    "   where exists (select 1 from kravo_mat.integracao_log l where l.id_integracao_recurso = "
    ":id_integracao_recurso and nvl(l.codigo_empresa,0) = e.codigo_empresa)",
    "ORDER BY 1",
    ")",
    "",
    "union all",
    "",
    " select 0 codigo_empresa",
    "       ,'< Todoas > '",
    "   from kravo.dual",
};

// The ties of the listed entries, one row per entry that has any: the search's filter between the
// smallest and the largest id listed, so the search stays a few statements however many rows it
// lists.
inline constexpr const char* kLinksHeadLines[] = {
    "select v.id_integracao_log,",
    "       v.resolvidos,",
    "       v.tentativas,",
    "       v.ultima_tentativa",
    "  from kravo_mat.integracao_log_vinculo v",
    " where (v.resolvidos > 0 or v.tentativas > 1)",
};
// A period search reads the ties of the period's months only, with this line between the two.
inline constexpr const char* kLinksPeriodLine = "   and v.data_criacao_log between :data_ini and :data_fim";
inline constexpr const char* kLinksEntriesLines[] = {
    "   and (v.id_integracao_log, v.data_criacao_log) in (",
    "       select i.id_integracao_log, i.data_criacao_log",
    "         from kravo_mat.integracao_log i",
    "        where i.id_integracao_recurso = :id_integracao_recurso",
    "          and i.id_integracao_log between :id_menor and :id_maior",
};
inline constexpr const char* kLinksTailLine = "       )";

// The entries tied to one entry of the resource: 1 the entry whose resolution settled it, 2 the
// failed entries it settled, 3 the tries of its chain of attempts, first try included.
inline constexpr const char* kLinkedEntriesLines[] = {
    "select 1 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and l.id_integracao_log = :id_resolve_integracao",
    "union all",
    "select 2 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and l.id_resolve_integracao = :id_integracao_log",
    "union all",
    "select 3 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l,",
    "       (select nvl((select t.id_integracao_log from kravo_mat.integracao_log_tentativa t",
    "                     where t.id_integracao_log_tentativa = :id_integracao_log), :id_integracao_log) "
    "raiz",
    "          from kravo.dual) c",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and (l.id_integracao_log = c.raiz",
    "        or l.id_integracao_log in (select t.id_integracao_log_tentativa",
    "                                     from kravo_mat.integracao_log_tentativa t",
    "                                    where t.id_integracao_log = c.raiz))",
    "order by 1, 2",
};

}  // namespace log_viewer
