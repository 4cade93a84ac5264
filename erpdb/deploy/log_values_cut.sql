-- Every exchange leaves its log entry: a key, situation or identifier longer than its column is
-- kept cut to it, as messages and documents are, and the entry's notes say what was cut.
BEGIN;

-- One log entry per call. The outcome word of the REST client becomes the situation the log
-- viewer filters on, and a failure stays pending until a resolution settles it:
--   Executada, Resolvido -> OK, not pending; Falha na Execução -> ERRO, pending;
--   Offline -> OFFLINE, pending (not sent yet); any other word is kept in upper case, not pending.
-- The word as given is kept in INFORMACOES. A resolved exchange settles the pending entries of
-- the same resource, operation and key. The words are upper-cased by ICU, so that "Execução" maps
-- whatever the database's character type. Values longer than their columns keep what fits, cut by
-- characters, so that every exchange leaves its row; the notes name each cut but the message's,
-- which the answer in JSON_RETORNO holds whole.
CREATE OR REPLACE PROCEDURE pkg_integracao_log.inserir_log(p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar, p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer, p_id_quilloryapi_contingencia numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    -- Documents beyond this many characters are kept cut, and the entry says so.
    documento_maximo constant integer := 4194304;
    -- The columns' sizes in characters.
    identificador_maximo constant integer := 200;
    chave_maxima constant integer := 100;
    situacao_maxima constant integer := 30;
    notas_maximas constant integer := 4000;
    palavra constant text := upper(btrim(coalesce(p_situacao, '')) COLLATE "und-x-icu");
    identificador_gravado constant text := left(p_identificador, identificador_maximo);
    chave_gravada constant text := left(p_chave, chave_maxima);
    situacao text;
    cortes text;
    informada text;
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
    cortes := concat(
      CASE WHEN length(p_identificador) > identificador_maximo
           THEN format('; identificador cortado em %s de %s caracteres', identificador_maximo, length(p_identificador)) END,
      CASE WHEN length(p_chave) > chave_maxima
           THEN format('; chave cortada em %s de %s caracteres', chave_maxima, length(p_chave)) END,
      CASE WHEN length(situacao) > situacao_maxima
           THEN format('; situação cortada em %s de %s caracteres', situacao_maxima, length(situacao)) END,
      CASE WHEN length(p_jsonenvio) > documento_maximo
           THEN format('; envio cortado em %s de %s caracteres', documento_maximo, length(p_jsonenvio)) END,
      CASE WHEN length(p_jsonretorno) > documento_maximo
           THEN format('; retorno cortado em %s de %s caracteres', documento_maximo, length(p_jsonretorno)) END);
    -- The word as given yields to the notes of the cuts, so that a huge word cannot hide them.
    informada := 'Situação informada: ' || p_situacao;
    informada := left(informada, notas_maximas - length(cortes)) || cortes;
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, situacao,
                                          json_envio, json_retorno, mensagem_retorno, informacoes,
                                          resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
    VALUES (p_id_integracao_recurso, identificador_gravado,
            CASE WHEN chave_gravada ~ '^-?[0-9]+(\.[0-9]+)?$' THEN chave_gravada END,
            chave_gravada, left(situacao, situacao_maxima), left(p_jsonenvio, documento_maximo),
            left(p_jsonretorno, documento_maximo), left(p_mensagemretorno, 4000), informada,
            pendente, nullif(pkg_kravo.get_empresa(), 0),
            p_id_quilloryapi_contingencia)
    RETURNING id_integracao_log INTO novo_id;
    -- Pending entries are matched by the operation and key as they were kept.
    IF palavra = 'RESOLVIDO' THEN
      UPDATE kravo_mat.integracao_log
         SET resolve_integracao = 0, id_resolve_integracao = novo_id
       WHERE id_integracao_recurso = p_id_integracao_recurso
         AND identificador IS NOT DISTINCT FROM identificador_gravado
         AND chave_caracter IS NOT DISTINCT FROM chave_gravada
         AND resolve_integracao = 1
         AND id_integracao_log <> novo_id;
    END IF;
  END $$;

-- Every user of the module logs the exchanges he makes, but only through this procedure: the log's
-- tables are written by the catalogue's owner alone.
ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp;

COMMIT;
