-- The log procedure as catalogue_rights left it: overlong keys, situations and identifiers fail.
BEGIN;

-- One log entry per call. The outcome word of the REST client becomes the situation the log
-- viewer filters on, and a failure stays pending until a resolution settles it:
--   Executada, Resolvido -> OK, not pending; Falha na Execução -> ERRO, pending;
--   Offline -> OFFLINE, pending (not sent yet); any other word is kept in upper case, not pending.
-- The word as given is kept in INFORMACOES. A resolved exchange settles the pending entries of
-- the same resource, operation and key. The words are upper-cased by ICU, so that "Execução" maps
-- whatever the database's character type; a message longer than its column keeps what fits (the
-- whole answer is in JSON_RETORNO), so that every exchange leaves its row.
CREATE OR REPLACE PROCEDURE pkg_integracao_log.inserir_log(p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar, p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer, p_id_quilloryapi_contingencia numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    -- Documents beyond this many characters are kept cut, and the entry says so.
    documento_maximo constant integer := 4194304;
    palavra constant text := upper(btrim(coalesce(p_situacao, '')) COLLATE "und-x-icu");
    situacao text;
    pendente integer;
    novo_id numeric;
  BEGIN
    -- The plant API's client logs in the session of whoever sends; any other API's exchanges are
    -- logged by its users only.
    IF NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r JOIN kravo_mat.integracao_api_cadastro a USING (id_integracao_api)
                    WHERE r.id_integracao_recurso = p_id_integracao_recurso AND a.nome = 'QUILLORYAPI') THEN
      PERFORM kravo_mat.exige_usuario_do_recurso(p_id_integracao_recurso);
    END IF;
    situacao := CASE palavra
                  WHEN 'EXECUTADA' THEN 'OK'
                  WHEN 'RESOLVIDO' THEN 'OK'
                  WHEN 'FALHA NA EXECUÇÃO' THEN 'ERRO'
                  ELSE nullif(palavra, '')
                END;
    pendente := CASE WHEN situacao IN ('ERRO', 'OFFLINE') OR p_resolve_pendencia = 1 THEN 1 ELSE 0 END;
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, situacao,
                                          json_envio, json_retorno, mensagem_retorno, informacoes,
                                          resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
    VALUES (p_id_integracao_recurso, p_identificador,
            CASE WHEN p_chave ~ '^-?[0-9]+(\.[0-9]+)?$' THEN p_chave END,
            p_chave, situacao, left(p_jsonenvio, documento_maximo), left(p_jsonretorno, documento_maximo),
            left(p_mensagemretorno, 4000),
            left('Situação informada: ' || p_situacao
                 || CASE WHEN length(p_jsonenvio) > documento_maximo
                         THEN format('; envio cortado em %s de %s caracteres', documento_maximo, length(p_jsonenvio)) END
                 || CASE WHEN length(p_jsonretorno) > documento_maximo
                         THEN format('; retorno cortado em %s de %s caracteres', documento_maximo, length(p_jsonretorno)) END,
                 4000),
            pendente, nullif(pkg_kravo.get_empresa(), 0),
            p_id_quilloryapi_contingencia)
    RETURNING id_integracao_log INTO novo_id;
    IF palavra = 'RESOLVIDO' THEN
      UPDATE kravo_mat.integracao_log
         SET resolve_integracao = 0, id_resolve_integracao = novo_id
       WHERE id_integracao_recurso = p_id_integracao_recurso
         AND identificador IS NOT DISTINCT FROM p_identificador
         AND chave_caracter IS NOT DISTINCT FROM p_chave
         AND resolve_integracao = 1
         AND id_integracao_log <> novo_id;
    END IF;
  END $$;

-- Every user of the module logs the exchanges he makes, but only through this procedure: the log's
-- tables are written by the catalogue's owner alone.
ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp;

COMMIT;
