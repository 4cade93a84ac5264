#pragma once

// The resource list's statements, in the server's Oracle dialect, line by line.

namespace resource_list {

// The resources of the APIs the user may see, with their jobs' state: the list's one statement.
inline constexpr const char* kMainTableLines[] = {
    "select r.id_integracao_recurso,",
    "       r.id_integracao_api,",
    "       r.nome_recurso,",
    "       r.stored_procedure,",
    "       r.forma_consumo,",
    "       r.metodo,",
    "       decode(r.forma_consumo, 'P', 'Stored Procedure', 'R', 'API REST', 'S', 'SOAP', '-') "
    "forma_consumo_descricao,",
    "       decode(r.metodo, 'T', 'Intervalo de Tempo', 'D', 'Sob Demanda', '-') metodo_descricao,",
    "       r.frequencia,",
    "       r.id_job,",
    "       substr(r.ponteiro_integracao,1,19) ponteiro_integracao,",
    "       r.ultima_mensagem,",
    "       r.resolve_automatico,",
    "       r.carga_inicial,",
    "       a.nome nome_api,",
    "       decode(r.forma_consumo, 'R', a.Url||r.stored_procedure, a.Url) Url,",
    "       a.Usuario,",
    "       a.Senha,",
    "       0 Selecionado,",
    "       j.last_date,",
    "       j.next_date,",
    "       nvl(j.broken, 'N') broken,",
    "       u.admin,",
    "       r.gravar_log_subitem",
    "     , f.inicio data_ultimo_erro",
    "     , f.erro ultimo_erro",
    "     , x.desde executando_desde",
    "     , j.failures",
    "     , nvl(p.pendentes, 0) pendencias",
    "  from kravo_mat.integracao_recurso r,",
    "       kravo_mat.integracao_api a,",
    "       kravo_mat.integracao_usuario u,",
    "       dba_jobs j",
    "     , kravo_mat.integracao_job_ultima_falha f",
    "     , kravo_mat.integracao_job_em_execucao x",
    "     , kravo_mat.integracao_recurso_pendencia p",
    " where j.job(+)            = r.id_job",
    "   and f.id_job(+)         = r.id_job",
    "   and x.id_job(+)         = r.id_job",
    "   and p.id_integracao_recurso(+) = r.id_integracao_recurso",
    "   and a.id_integracao_api = r.id_integracao_api",
    "   and u.id_integracao_api = r.id_integracao_api",
    "   and u.Username = user",
    "/*API(I)*/ AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/",
    " order by r.id_integracao_api, r.id_integracao_recurso",
};

// The columns a save writes, by the insert and the update.
inline constexpr const char* kWrittenColumns[] = {
    "ID_INTEGRACAO_RECURSO",
    "ID_INTEGRACAO_API",
    "NOME_RECURSO",
    "STORED_PROCEDURE",
    "FORMA_CONSUMO",
    "METODO",
    "FREQUENCIA",
    "ID_JOB",
    "PONTEIRO_INTEGRACAO",
    "ULTIMA_MENSAGEM",
    "RESOLVE_AUTOMATICO",
    "CARGA_INICIAL",
    "GRAVAR_LOG_SUBITEM",
};

// The fields whose change rebuilds the resource's job.
inline constexpr const char* kJobFields[] = {"ID_INTEGRACAO_API", "FREQUENCIA", "METODO", "FORMA_CONSUMO",
                                             "STORED_PROCEDURE"};

// The APIs of the filter: those of the resources the user may see, and "Todas".
inline constexpr const char* kApiFilterLines[] = {
    "SELECT * FROM ",
    "(SELECT DISTINCT   ",
    "      A.ID_INTEGRACAO_API, A.NOME ",
    "FROM KRAVO_MAT.INTEGRACAO_API A,",
    "     KRAVO_MAT.INTEGRACAO_USUARIO U,",
    "     KRAVO_MAT.INTEGRACAO_RECURSO R",
    "WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API",
    " AND U.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API",
    " AND U.USERNAME = USER",
    "UNION ALL ",
    "SELECT 0, 'Todas' ",
    "FROM DUAL) X",
    "ORDER BY X.ID_INTEGRACAO_API",
};

// Whether the session user administers at least one API.
inline constexpr const char* kAdministratorLines[] = {
    " select count(1) api ",
    "   from kravo_mat.Integracao_Usuario u ",
    "  where u.Username = user ",
    "    and u.admin = 1 ",
};

}  // namespace resource_list
