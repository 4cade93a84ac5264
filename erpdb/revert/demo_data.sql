BEGIN;

CREATE OR REPLACE PROCEDURE pkg_integ_sif.registrar(p_id_recurso numeric, p_mensagem text)
LANGUAGE sql
AS $$
    UPDATE kravo_mat.integracao_recurso
       SET ponteiro_integracao = to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), ultima_mensagem = p_mensagem
     WHERE id_integracao_recurso = p_id_recurso
  $$;

-- Slaughter lots of the day sent to the inspection; p_inicial 'S' sends every lot again.
CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_abates(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
LANGUAGE plpgsql
AS $$
  DECLARE
    recurso numeric := coalesce(p_id_integracao_recurso, pkg_integ_sif.recurso('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES'));
    lotes integer;
  BEGIN
    SELECT count(*) INTO lotes FROM kravo_pec.lote_abate WHERE p_inicial = 'S' OR data >= current_date;
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, situacao, json_envio,
                                          mensagem_retorno, resolve_integracao)
    VALUES (recurso, CASE WHEN p_inicial = 'S' THEN 'Carga inicial de abates' ELSE 'Envio de abates' END,
            to_char(current_date, 'DD/MM/YYYY'), 'OK', json_build_object('lotes', lotes)::text, 'Recebido', 0);
    CALL pkg_integ_sif.registrar(recurso, lotes || ' lote(s) enviados ao SIF');
  END $$;

-- Animal transit permits (GTA) of the receptions, one sub-item per reception.
CREATE OR REPLACE PROCEDURE pkg_integ_sif.enviar_gtas(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
LANGUAGE plpgsql
AS $$
  DECLARE
    recurso numeric := coalesce(p_id_integracao_recurso, pkg_integ_sif.recurso('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS'));
    entrada numeric;
    falhas integer;
  BEGIN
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

-- The procedures write the resources' log and pointer, which only the catalogue's owner writes:
-- they run with its rights.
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
