-- The catalogue's checks are named by one verb form: exigir_usuario_do_recurso, as exigir_direito_recurso
-- and the package's exigir_administrador are.
BEGIN;

ALTER FUNCTION kravo_mat.exige_usuario_do_recurso(numeric) RENAME TO exigir_usuario_do_recurso;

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
      PERFORM kravo_mat.exigir_usuario_do_recurso(p_id_integracao_recurso);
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

ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.registrar(p_id_recurso numeric, p_mensagem text)
LANGUAGE sql
AS $$
    SELECT kravo_mat.exigir_usuario_do_recurso(p_id_recurso);
    UPDATE kravo_mat.integracao_recurso
       SET ponteiro_integracao = to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), ultima_mensagem = p_mensagem
     WHERE id_integracao_recurso = p_id_recurso
  $$;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_abates(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
LANGUAGE plpgsql
AS $$
  DECLARE
    recurso numeric := coalesce(p_id_integracao_recurso, pkg_integ_sif.recurso('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES'));
    lotes integer;
  BEGIN
    PERFORM kravo_mat.exigir_usuario_do_recurso(recurso);
    SELECT count(*) INTO lotes FROM kravo_pec.lote_abate WHERE p_inicial = 'S' OR data >= current_date;
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, situacao, json_envio,
                                          mensagem_retorno, resolve_integracao)
    VALUES (recurso, CASE WHEN p_inicial = 'S' THEN 'Carga inicial de abates' ELSE 'Envio de abates' END,
            to_char(current_date, 'DD/MM/YYYY'), 'OK', json_build_object('lotes', lotes)::text, 'Recebido', 0);
    CALL pkg_integ_sif.registrar(recurso, lotes || ' lote(s) enviados ao SIF');
  END $$;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_gtas(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
LANGUAGE plpgsql
AS $$
  DECLARE
    recurso numeric := coalesce(p_id_integracao_recurso, pkg_integ_sif.recurso('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS'));
    entrada numeric;
    falhas integer;
  BEGIN
    PERFORM kravo_mat.exigir_usuario_do_recurso(recurso);
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, situacao, mensagem_retorno)
    VALUES (recurso, 'Envio de GTAs', to_char(current_date, 'DD/MM/YYYY'), 'OK', 'Processado')
    RETURNING id_integracao_log INTO entrada;
    INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, arquivo_envio, arquivo_retorno,
                                               mensagem_retorno, resolve_integracao)
    SELECT entrada, r.id_recebimento_gado, CASE WHEN r.id_pesagem_gado IS NULL THEN 'ERRO' ELSE 'OK' END,
           json_build_object('recebimento', r.id_recebimento_gado, 'placa', r.placa_caminhao)::text,
           CASE WHEN r.id_pesagem_gado IS NULL THEN '{"erro":"pesagem ausente"}' ELSE '{"ok":true}' END,
           CASE WHEN r.id_pesagem_gado IS NULL THEN 'Pesagem ausente' ELSE 'Success' END,
           CASE WHEN r.id_pesagem_gado IS NULL THEN 1 ELSE 0 END
      FROM kravo_pec.recebimento_gado r
     WHERE p_inicial = 'S' OR r.data_emissao >= current_date - 1;
    SELECT count(*) INTO falhas FROM kravo_mat.integracao_log_item WHERE id_integracao_log = entrada AND resolve_integracao = 1;
    IF falhas > 0 THEN
      UPDATE kravo_mat.integracao_log SET situacao = 'ERRO', resolve_integracao = 1 WHERE id_integracao_log = entrada;
    END IF;
    CALL pkg_integ_sif.registrar(recurso, 'GTAs enviadas, ' || falhas || ' com erro');
  END $$;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_abates_resolve(p_id_integracao_log numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    original kravo_mat.integracao_log%ROWTYPE;
    novo numeric;
  BEGIN
    SELECT * INTO original FROM kravo_mat.integracao_log WHERE id_integracao_log = p_id_integracao_log;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-20101: Registro de log % não encontrado', p_id_integracao_log;
    END IF;
    PERFORM kravo_mat.exigir_usuario_do_recurso(original.id_integracao_recurso);
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, situacao,
                                          json_envio, mensagem_retorno, resolve_integracao)
    VALUES (original.id_integracao_recurso, original.identificador, original.chave, original.chave_caracter, 'OK',
            original.json_envio, 'Reenviado pelo resolve', 0)
    RETURNING id_integracao_log INTO novo;
    UPDATE kravo_mat.integracao_log SET resolve_integracao = 0, id_resolve_integracao = novo
     WHERE id_integracao_log = p_id_integracao_log;
  END $$;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_gtas_resolve(p_id_integracao_log_item numeric)
LANGUAGE sql
AS $$
    SELECT kravo_mat.exigir_usuario_do_recurso(l.id_integracao_recurso)
      FROM kravo_mat.integracao_log_item i
      JOIN kravo_mat.integracao_log l ON l.id_integracao_log = i.id_integracao_log
     WHERE i.id_integracao_log_item = p_id_integracao_log_item;
    UPDATE kravo_mat.integracao_log_item
       SET resolve_integracao = 0, situacao = 'OK', mensagem_retorno = 'Success'
     WHERE id_integracao_log_item = p_id_integracao_log_item;
    UPDATE kravo_mat.integracao_log l SET resolve_integracao = 0, situacao = 'OK'
     WHERE l.id_integracao_log = (SELECT id_integracao_log FROM kravo_mat.integracao_log_item
                                   WHERE id_integracao_log_item = p_id_integracao_log_item)
       AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_log_item i
                        WHERE i.id_integracao_log = l.id_integracao_log AND i.resolve_integracao = 1);
  $$;

DO $$
DECLARE
  procedimento regprocedure;
BEGIN
  FOR procedimento IN SELECT p.oid FROM pg_proc p WHERE p.pronamespace = 'pkg_integ_sif'::regnamespace AND p.prokind = 'p' LOOP
    EXECUTE format('ALTER PROCEDURE %s SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp', procedimento);
    EXECUTE format('ALTER PROCEDURE %s OWNER TO kravo_mat', procedimento);
  END LOOP;
END $$;

COMMIT;
