BEGIN;

-- Demo data of a plant: two companies, production lines, cattle purchases, slaughter, the
-- integration catalogue with its jobs and a few weeks of log. Dates follow the day of loading.
-- The API password of the simulator comes from the psql variable quillory_api_password.
INSERT INTO kravo_fis.empresa
  VALUES (1, 'Frigorífico Vale do Boi Ltda', 'Vale do Boi', '12.345.678/0001-90', '123.456.789.110', 'Barretos', 'SP', decode('424d4e0000000000000036000000280000000400000002000000010018000000000018000000130b0000130b000000000000000000000000a0007800a00000ffffff0000a0007800a00000ffffff', 'hex')),
(2, 'Frigorífico Vale do Boi Ltda - Filial Araguaína', 'Vale do Boi TO', '12.345.678/0002-71', '29.456.789-0', 'Araguaína', 'TO', NULL);

-- Users are database roles, members of KRAVO_USER without inheriting its rights: a session has
-- them once it has enabled the role (SET ROLE KRAVO_USER IDENTIFIED BY ...).
DO $$
DECLARE
  usuario text;
BEGIN
  FOREACH usuario IN ARRAY ARRAY['kravo_admin', 'kravo_operador', 'kravo_restrito'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = usuario) THEN
      EXECUTE format('CREATE ROLE %I LOGIN NOINHERIT IN ROLE kravo_user', usuario);
    ELSE
      EXECUTE format('ALTER ROLE %I NOINHERIT', usuario);
    END IF;
  END LOOP;
END $$;

INSERT INTO kravo.usuario_restricao
  VALUES ('kravo_restrito', 1, 1, 1);

-- Accounting documents; the one without an account makes the online posting of company 1 fail.
INSERT INTO kravo_fis.documento_contabil
  VALUES (1, 1, CURRENT_DATE -1, 'NF-e Saída', '000123', 15430.50, '1.1.2.01', 0),
(2, 1, CURRENT_DATE -1, 'NF Produtor', '004567', 98200.00, NULL, 0),
(3, 2, CURRENT_DATE -2, 'NF-e Saída', '000045', 7300.00, '1.1.2.01', 0);

-- Production lines: online with the API, offline with the API (with an open contingency), without it.
INSERT INTO kravo_pcp.linha_producao
  VALUES (1, 1, 'Abate Bovinos - Linha 1', 1, 0),
(2, 1, 'Abate Bovinos - Linha 2', 1, 1),
(3, 2, 'Abate Bovinos - Filial', 0, 0);

INSERT INTO kravo_pcp.quilloryapi_contingencia(id_linha_producao, data_inicio, data_fim, motivo)
  VALUES (1, CURRENT_DATE -20 + time '06:00', CURRENT_DATE -20 + time '09:30', 'Queda do link de internet'),
(2, CURRENT_DATE -1 + time '05:40', NULL, 'Servidor da API fora do ar');

INSERT INTO kravo_pec.ordem_compra_gado
  VALUES (1001, 1, 1, 50001, CURRENT_DATE -5, CURRENT_DATE, 301, 36, 285.50),
(1002, 1, 2, 50002, CURRENT_DATE -4, CURRENT_DATE, 302, 24, 290.00),
(1003, 2, 3, NULL, CURRENT_DATE -3, CURRENT_DATE +1, 303, 18, 279.00),
(1004, 1, 1, NULL, CURRENT_DATE -2, CURRENT_DATE +1, 304, 30, 288.00);

INSERT INTO kravo_pec.pesagem_gado
  VALUES (7001, CURRENT_DATE -1 + time '05:12', 'ABC1D23', 18950, 14230, 4720, 'balanca01', NULL),
(7002, CURRENT_DATE -1 + time '06:40', 'QWE4R56', 16300, 12800, 3500, 'balanca01', 'Pesagem repetida');

INSERT INTO kravo_pec.recebimento_gado
  VALUES (2001, CURRENT_DATE -1, 'João Pereira', 401, 1001, 501, NULL, 7001, 'R', 'S', 182, 180, CURRENT_DATE -2 + time '22:00', CURRENT_DATE -1 + time '05:00', 'ABC1D23', 2150.00, 20, 7, 36, 'MS', 'jpereira', CURRENT_DATE -1 + time '07:00'),
(2002, CURRENT_DATE -1, 'Maria Souza', 402, 1002, 502, 'Dois animais cansados', 7002, 'R', 'S', 95, 90, CURRENT_DATE -2 + time '23:30', CURRENT_DATE -1 + time '06:20', 'QWE4R56', 1320.00, 10, 6, 24, 'GO', NULL, NULL);

INSERT INTO kravo_pec.item_recebimento_gado
  VALUES (3001, 1, 2001, 20, 11),
(3002, 2, 2001, 16, 12),
(3003, 1, 2002, 24, 11);

INSERT INTO kravo_pec.nota_fiscal_produtor
  VALUES (8001, 1001, 345, '1', CURRENT_DATE -2, '12345678901', 'Fazenda Santa Rita', '28.123.456-7', 95420.00, NULL),
(8002, 1002, 912, '1', CURRENT_DATE -2, '98765432100', 'Sítio Boa Vista', '10.987.654-3', 61200.00, NULL);

INSERT INTO kravo_pec.item_nota_fiscal_produtor
  VALUES (8101, 8001, 1, 'Boi gordo', 20, 10400, 5.30, 55120.00),
(8102, 8001, 2, 'Vaca gorda', 16, 7600, 5.30, 40300.00),
(8103, 8002, 1, 'Boi gordo', 24, 11500, 5.32, 61200.00);

INSERT INTO kravo_pec.lote_abate
  VALUES (4001, CURRENT_DATE, 1, 'L0001', 1001, 'S', 'A', 'S', 'S', 2, 1, NULL, NULL, NULL, NULL),
(4002, CURRENT_DATE, 2, 'L0002', 1002, 'S', 'A', 'N', 'N', 1, 0, NULL, NULL, NULL, NULL),
(4003, CURRENT_DATE +1, 1, 'L0003', 1003, 'N', 'P', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL),
(4000, CURRENT_DATE -7, 1, 'L9999', 1001, 'S', 'F', 'S', 'S', 1, 1, CURRENT_DATE -7 + time '18:00', 'jpereira', CURRENT_DATE -7 + time '18:30', 'jpereira');

INSERT INTO kravo_pec.lote_abate_curral
  VALUES (5001, 4001, 20, 'C01', NULL, 3001, 'A', 0, 0, 'S', 0),
(5002, 4001, 16, 'C02', 'Lote de vacas', 3002, 'A', 1, 0, 'S', 0),
(5003, 4002, 24, 'C05', NULL, 3003, 'A', 0, 2, 'N', 1);

INSERT INTO kravo_pec.carcaca_pesagem
SELECT
  6000 + n,
  1,
  n,
  n,
  128.4 + n % 7 * 3.1,
  127.9 + n % 5 * 2.7,
  1 + n % 3,
  1,
  4001,
  1,
  2,
  10,
  'A',
  'N',
  1.2,
  NULL,
  'BALANCA-CARCACA-01'
FROM
  generate_series(1, 12) n;

INSERT INTO kravo_pec.carcaca_pesagem
SELECT
  6100 + n,
  1,
  n,
  n,
  121.0 + n % 4 * 2.2,
  120.5 + n % 6 * 1.9,
  2,
  1,
  4000,
  1,
  2,
  10,
  'A',
  'N',
  1.2,
  NULL,
  'BALANCA-CARCACA-02'
FROM
  generate_series(1, 6) n;

-- Database-side integrations of the federal inspection (SIF): they write their own log entries,
-- move the pointer, and have resolution procedures for failed entries and sub-items.
CREATE SCHEMA pkg_integ_sif;

CREATE FUNCTION pkg_integ_sif.recurso(p_procedimento text)
  RETURNS numeric
  LANGUAGE sql
  STABLE
  AS $$ SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso WHERE upper(stored_procedure) = upper(p_procedimento)
      ORDER BY metodo DESC LIMIT 1 $$;

CREATE PROCEDURE pkg_integ_sif.registrar(p_id_recurso numeric, p_mensagem text)
LANGUAGE sql
AS $$
    UPDATE kravo_mat.integracao_recurso
       SET ponteiro_integracao = to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), ultima_mensagem = p_mensagem
     WHERE id_integracao_recurso = p_id_recurso
  $$;

-- Slaughter lots of the day sent to the inspection; p_inicial 'S' sends every lot again.
CREATE PROCEDURE pkg_integ_sif.enviar_abates(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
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

CREATE PROCEDURE pkg_integ_sif.enviar_abates_resolve(p_id_integracao_log numeric)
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
    PERFORM kravo_mat.exige_usuario_do_recurso(original.id_integracao_recurso);
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, situacao,
                                          json_envio, mensagem_retorno, resolve_integracao)
    VALUES (original.id_integracao_recurso, original.identificador, original.chave, original.chave_caracter, 'OK',
            original.json_envio, 'Reenviado pelo resolve', 0)
    RETURNING id_integracao_log INTO novo;
    UPDATE kravo_mat.integracao_log SET resolve_integracao = 0, id_resolve_integracao = novo
     WHERE id_integracao_log = p_id_integracao_log;
  END $$;

-- Animal transit permits (GTA) of the receptions, one sub-item per reception.
CREATE PROCEDURE pkg_integ_sif.enviar_gtas(p_id_integracao_recurso numeric DEFAULT NULL, p_inicial varchar DEFAULT 'N')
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

CREATE PROCEDURE pkg_integ_sif.enviar_gtas_resolve(p_id_integracao_log_item numeric)
LANGUAGE sql
AS $$
    SELECT kravo_mat.exige_usuario_do_recurso(l.id_integracao_recurso)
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

-- Stock of a company for the fiscal system: the target carries the company as its own argument;
-- the initial load passes the resource and 'S' instead.
CREATE PROCEDURE pkg_integ_sif.exportar_estoque(p_codigo_empresa numeric)
LANGUAGE sql
AS $$ CALL pkg_integ_sif.registrar(pkg_integ_sif.recurso('KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)'),
                                     'Estoque da empresa ' || p_codigo_empresa || ' exportado') $$;

CREATE PROCEDURE pkg_integ_sif.exportar_estoque(p_id_integracao_recurso numeric, p_inicial varchar)
LANGUAGE sql
AS $$ CALL pkg_integ_sif.registrar(p_id_integracao_recurso, 'Carga inicial do estoque (' || p_inicial || ')') $$;

GRANT USAGE ON SCHEMA pkg_integ_sif TO kravo_user;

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

INSERT INTO kravo_mat.integracao_api(id_integracao_api, nome, url, usuario, senha)
  VALUES (1, 'QUILLORYAPI', 'http://127.0.0.1:8080', 'api', NULL),
(2, 'QUILLORY-API', 'http://127.0.0.1:8081', 'erp', NULL),
(3, 'SIF-PGA', 'https://sif.agricultura.gov.br:443', 'frigorifico1234', NULL),
(4, 'FISCAL-SOAP', 'https://fiscal.valedoboi.com.br:8443', 'kravo', NULL);

SELECT
  setval('kravo_mat.seq_integracao_api', 4) AS api_seq \gset

\if :{?quillory_api_password}
UPDATE
  kravo_mat.integracao_api
SET
  senha = :'quillory_api_password'
WHERE
  nome = 'QUILLORYAPI';

\endif
INSERT INTO kravo_mat.integracao_usuario
  VALUES (1, 'kravo_admin', 1),
(2, 'kravo_admin', 1),
(3, 'kravo_admin', 1),
(4, 'kravo_admin', 1),
(1, 'kravo_operador', 1),
(2, 'kravo_operador', 0),
(3, 'kravo_restrito', 0);

INSERT INTO kravo_mat.integracao_recurso(id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, forma_consumo, metodo, frequencia, ponteiro_integracao, ultima_mensagem, resolve_automatico, carga_inicial, gravar_log_subitem)
  VALUES (1, 1, 'Recebimento', '/recebimento', 'R', 'D', 0, NULL, NULL, 1, 0, 0),
(2, 1, 'EscalaAbate', '/escalaabate', 'R', 'D', 0, NULL, NULL, 1, 0, 0),
(3, 1, 'PesagemAbate', '/pesagemabate', 'R', 'D', 0, NULL, NULL, 1, 0, 0),
(4, 2, 'ProducaoDiaria', '/producao/diaria', 'R', 'D', 0, NULL, NULL, 0, 0, 0),
(5, 3, 'Abates SIF', 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'T', 15, NULL, NULL, 1, 1, 0),
(6, 3, 'GTAs SIF', 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS', 'P', 'T', 60, NULL, NULL, 1, 1, 1),
(7, 3, 'Abates SIF (sob demanda)', 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'D', 0, NULL, NULL, 1, 0, 0),
(8, 4, 'Estoque Fiscal', 'KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)', 'P', 'D', 0, to_char(CURRENT_DATE -3 + time '23:00', 'YYYY-MM-DD HH24:MI:SS'), 'Estoque da empresa 1 exportado', 1, 1, 0),
(9, 4, 'Notas de Saída', 'NotaFiscalService.Enviar', 'S', 'D', 0, NULL, NULL, 1, 0, 0);

SELECT
  setval('kravo_mat.seq_integracao_recurso', 9) AS recurso_seq \gset

-- Jobs of the scheduled resources, with the block and interval the console writes, owned like the
-- console's jobs by the catalogue's owner.
SET ROLE kravo_mat;

CALL dbms_job.isubmit(1, ' begin     KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES;     COMMIT;        end;             ', localtimestamp(0) + interval '15 minutes', '(sysdate + (1/24/60) *15)');

CALL dbms_job.isubmit(2, ' begin     KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS;     COMMIT;        end;             ', localtimestamp(0) + interval '60 minutes', '(sysdate + (1/24/60) *60)');

RESET ROLE;

UPDATE
  kravo_mat.integracao_recurso
SET
  id_job = id_integracao_recurso - 4
WHERE
  id_integracao_recurso IN (5, 6);

-- A few weeks of log in every situation: sent, failed and pending, failed and resolved, offline.
INSERT INTO kravo_mat.integracao_log(id_integracao_recurso, timestamp_log, data_criacao_log, identificador, chave, chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno, informacoes, resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
SELECT
  1 + n % 3,
  quando,
  quando,
(ARRAY['enviarRecebimento (Ordem Compra Gado)', 'enviarEscalaAbate (Data Abate)', 'enviarPesagensAbate (id_lote_abate)'])[1 + n % 3],
  CASE WHEN n % 3 <> 1 THEN
    (ARRAY[1001, 0, 4001])[1 + n % 3]
  END,
  CASE n % 3
  WHEN 1 THEN
    to_char(quando, 'DD/MM/YYYY')
  WHEN 0 THEN
    '1001'
  ELSE
    '4001'
  END,
(ARRAY['OK', 'ERRO', 'ERRO', 'OFFLINE', 'OK'])[1 + n % 5],
  '{' || chr(13) || chr(10) || '  "id":' || n || chr(13) || chr(10) || '}',
  CASE WHEN n % 5 IN (0, 4) THEN
    '{"result":1,"status":"OK"}'
  WHEN n % 5 = 3 THEN
    NULL
  ELSE
    '{"result":0,"status":"Lote inexistente"}'
  END,
  CASE WHEN n % 5 IN (0, 4) THEN
    'OK'
  WHEN n % 5 = 3 THEN
    NULL
  ELSE
    'Lote inexistente'
  END,
  'Situação informada: ' ||(ARRAY['Executada', 'Falha na Execução', 'Falha na Execução', 'Offline', 'Resolvido'])[1 + n % 5],
  CASE WHEN n % 5 IN (1, 3) THEN
    1
  ELSE
    0
  END,
  NULL,
  CASE WHEN n % 5 = 3 THEN
    2
  ELSE
    0
  END
FROM
  generate_series(1, 60) n,
  LATERAL (
    SELECT
      localtimestamp(0) - n * interval '7 hours' AS quando) t
ORDER BY
  quando;

-- oldest first, so that ids grow with time as the log's own do
-- Failures settled by a later resolution.
UPDATE
  kravo_mat.integracao_log f
SET
  id_resolve_integracao =(
    SELECT
      min(r.id_integracao_log)
    FROM
      kravo_mat.integracao_log r
    WHERE
      r.id_integracao_recurso = f.id_integracao_recurso
      AND r.situacao = 'OK'
      AND r.id_integracao_log > f.id_integracao_log)
WHERE
  f.situacao = 'ERRO'
  AND f.resolve_integracao = 0;

INSERT INTO kravo_mat.integracao_log(id_integracao_recurso, data_criacao_log, identificador, chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
SELECT
  4,
  localtimestamp(0) - n * interval '1 day',
  'producaoDiaria',
  to_char(CURRENT_DATE - n, 'DD/MM/YYYY'),
  CASE WHEN n % 4 = 0 THEN
    'ERRO'
  ELSE
    'OK'
  END,
  '{"producao":' ||(100 + n) || '}',
  '{"result":1,"status":"OK"}',
  'OK',
  CASE WHEN n % 4 = 0 THEN
    1
  ELSE
    0
  END,
  1 + n % 2,
  0
FROM
  generate_series(0, 20) n
ORDER BY
  n DESC;

CALL pkg_integ_sif.enviar_abates();

CALL pkg_integ_sif.enviar_gtas(NULL, 'S');

UPDATE
  kravo_mat.integracao_log
SET
  data_criacao_log = data_criacao_log - interval '2 days'
WHERE
  id_integracao_recurso = 6;

-- The GTA job keeps failing on the inspection's side: the queue has stopped it, and the console
-- shows it as a stopped job.
UPDATE
  dbms_job.job
SET
  broken = 'Y',
  failures = 16,
  last_error = 'ORA-29273: falha na requisição HTTP ao SIF'
WHERE
  job = 2;

-- The jobs' runs: the slaughter job every 15 minutes for a day, failing now and then; the GTA job
-- every hour, failing 16 times in a row before the queue stopped it.
INSERT INTO dbms_job.execucao(job, inicio, fim, resultado, erro)
SELECT
  1,
  t.inicio,
  t.inicio +(0.4 +(n % 7) * 0.35) * interval '1 second',
  CASE WHEN n % 11 = 5 THEN
    'F'
  ELSE
    'S'
  END,
  CASE WHEN n % 11 = 5 THEN
    'ORA-12170: TNS: tempo esgotado na conexão com o servidor do SIF'
  END
FROM
  generate_series(1, 96) n,
  LATERAL (
    SELECT
      localtimestamp(3) - n * interval '15 minutes' AS inicio) t;

INSERT INTO dbms_job.execucao(job, inicio, fim, resultado, erro)
SELECT
  2,
  t.inicio,
  t.inicio +(
    CASE WHEN n <= 16 THEN
      2.5
    ELSE
      1.2
    END +(n % 3) * 0.2) * interval '1 second',
  CASE WHEN n <= 16 THEN
    'F'
  ELSE
    'S'
  END,
  CASE WHEN n <= 16 THEN
    'ORA-29273: falha na requisição HTTP ao SIF'
  END
FROM
  generate_series(1, 30) n,
  LATERAL (
    SELECT
      localtimestamp(3) - n * interval '1 hour' AS inicio) t;

COMMIT;
