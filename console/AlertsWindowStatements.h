/*
 * Keeps the SQL of the alerts window as constants: the two lists, the choices for the API and
 * resource boxes, and the writes of a rule. Values reach the statements as named parameters. The
 * webhook's secret is only ever written, by kInsertRule or kUpdateSecret; the rule list selects
 * just segredo_definido.
 */
#pragma once

// The alerts window's statements, in the server's dialect line by line.

namespace alerts_window {

// The outer join (+) keeps rules without a resource, those for a whole API; a plain join would
// drop them from the list. The id at the end gives rules with equal names a fixed order.
inline constexpr const char* kRuleLines[] = {
    "select a.id_integracao_alerta, a.id_integracao_api, api.nome nome_api, a.id_integracao_recurso,",
    "       r.nome_recurso, a.nome, a.tipo, a.quantidade, a.minutos, a.silencio_minutos, a.emails,",
    "       a.webhook_url, a.segredo_definido, a.ativo",
    "  from kravo_mat.integracao_alerta a, kravo_mat.integracao_api api, kravo_mat.integracao_recurso r",
    " where api.id_integracao_api = a.id_integracao_api",
    "   and r.id_integracao_recurso(+) = a.id_integracao_recurso",
    " order by api.nome, a.nome, a.id_integracao_alerta",
};

// One row per delivery, so a firing sent to two recipients lists twice. d.quantidade is the
// firing's count, not the rule's limit. The row limit applies after the sort, which keeps the
// newest, and its 500 has to change together with kDeliveriesShown.
inline constexpr const char* kDeliveryLines[] = {
    "select d.disparado_em, al.nome, d.quantidade, e.canal, e.destino, e.situacao, e.tentativas,",
    "       e.entregue_em, e.motivo, d.assunto",
    "  from kravo_mat.integracao_alerta_entrega e, kravo_mat.integracao_alerta_disparo d,",
    "       kravo_mat.integracao_alerta al",
    " where d.id_disparo = e.id_disparo",
    "   and al.id_integracao_alerta = d.id_integracao_alerta",
    " order by d.disparado_em desc, e.id_entrega",
    " fetch first 500 rows only",
};

// user is the database session's own user, so no parameter is needed.
inline constexpr const char* kApiLines[] = {
    "select a.id_integracao_api, a.nome from kravo_mat.integracao_api a, kravo_mat.integracao_usuario u",
    " where u.id_integracao_api = a.id_integracao_api and u.username = user order by a.nome",
};

inline constexpr const char* kResourceLines[] = {
    "select r.id_integracao_recurso, r.nome_recurso from kravo_mat.integracao_recurso r",
    " where r.id_integracao_api = :ID_INTEGRACAO_API order by r.nome_recurso",
};

// The id is sent as null, and returning hands back the one the new row got.
inline constexpr const char* kInsertRule =
    "insert into kravo_mat.integracao_alerta (id_integracao_alerta, id_integracao_api, "
    "id_integracao_recurso, nome, tipo, quantidade, minutos, silencio_minutos, emails, "
    "webhook_url, "
    "webhook_segredo, ativo) values (null, "
    ":ID_INTEGRACAO_API, "
    ":ID_INTEGRACAO_RECURSO, :NOME, :TIPO, :QUANTIDADE, :MINUTOS, :SILENCIO_MINUTOS, :EMAILS, "
    ":WEBHOOK_URL, :SEGREDO, :ATIVO) returning id_integracao_alerta";

// Leaves webhook_segredo out, so saving a rule with the secret left blank does not erase the
// stored one.
inline constexpr const char* kUpdateRule =
    "update kravo_mat.integracao_alerta set id_integracao_api = :ID_INTEGRACAO_API, "
    "id_integracao_recurso = :ID_INTEGRACAO_RECURSO, nome = :NOME, tipo = :TIPO, quantidade = "
    ":QUANTIDADE, minutos = :MINUTOS, silencio_minutos = :SILENCIO_MINUTOS, emails = :EMAILS, "
    "webhook_url = :WEBHOOK_URL, ativo = :ATIVO where id_integracao_alerta = :ID";

inline constexpr const char* kUpdateSecret =
    "update kravo_mat.integracao_alerta set webhook_segredo = :SEGREDO where "
    "id_integracao_alerta = :ID";

// An id that no longer exists deletes no row and raises no SQL error. kDeliveryLines joins the
// rule, so deliveries whose rule is gone are not listed.
inline constexpr const char* kDeleteRule =
    "delete from kravo_mat.integracao_alerta where id_integracao_alerta = :ID";

}  // namespace alerts_window
