-- Deploy erpdb:events_alerts to pg
BEGIN;

-- What the consoles and the notifier hear, and the alert rules of the catalogue.
--
-- Channel kravo_console, one notification per change a console shows, payloads of ids only:
--   "log <resource> <entry>"        a log entry was written
--   "execucao <job> <outcome>"      a job's run was recorded (S, F, T or B)
--   "job <job> <broken>"            a job was broken (Y) or enabled again (N)
-- Channel kravo_alerta: "<alert>" when an alert's deliveries are written to the outbox.
-- A notification leaves with its transaction's commit, or not at all.
-- The notifier logs in as its own role: it reads the outbox and the webhook secrets, and marks the
-- deliveries, nothing else. Its password is the DBA's (\password kravo_notificador).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kravo_notificador') THEN
    CREATE ROLE kravo_notificador LOGIN NOINHERIT;
  END IF;
END $$;

-- Rules: for an API, or one of its resources, what to tell whom. Kinds:
--   QUEBRA       a job of the scope is broken
--   FALHAS       the scope's failures (log entries in ERRO, failed or timed-out runs) reach QUANTIDADE
--                within MINUTOS
--   SEM SUCESSO  a job of the scope has had no successful run for MINUTOS
--   PENDENTE     a log entry of the scope stays pending (a failure not yet settled) for longer
--                than MINUTOS
-- After an alert the rule keeps quiet for SILENCIO_MINUTOS: what happens meanwhile is counted, and
-- told in one alert once the period is over.
CREATE SEQUENCE kravo_mat.seq_integracao_alerta;

CREATE TABLE kravo_mat.integracao_alerta(
  id_integracao_alerta numeric PRIMARY KEY,
  id_integracao_api numeric NOT NULL REFERENCES kravo_mat.integracao_api_cadastro ON DELETE CASCADE,
  id_integracao_recurso numeric REFERENCES kravo_mat.integracao_recurso ON DELETE CASCADE,
  nome varchar(100) NOT NULL,
  tipo varchar(11) NOT NULL CHECK (tipo IN ('QUEBRA', 'FALHAS', 'SEM SUCESSO', 'PENDENTE')),
  quantidade numeric CHECK (quantidade >= 1),
  minutos numeric CHECK (minutos >= 1),
  silencio_minutos numeric NOT NULL DEFAULT 60 CHECK (silencio_minutos >= 1),
  -- Addresses separated by commas or semicolons; nothing that could end a mail header.
  emails varchar(2000) CHECK (emails ~ '^\s*[^][\s,;<>"()\\]+@[^][\s,;<>"()\\]+(\s*[,;]\s*[^][\s,;<>"()\\]+@[^][\s,;<>"()\\]+)*\s*$'),
  webhook_url varchar(400) CHECK (webhook_url ~ '^https://[^\s]+$'),
  -- Read by the notifier alone: the console writes it and sees only whether there is one.
  webhook_segredo varchar(200),
  segredo_definido boolean GENERATED ALWAYS AS (webhook_segredo IS NOT NULL) STORED,
  ativo numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
  CONSTRAINT integracao_alerta_destino CHECK (emails IS NOT NULL OR webhook_url IS NOT NULL),
  CONSTRAINT integracao_alerta_segredo CHECK (webhook_url IS NULL OR webhook_segredo IS NOT NULL),
  CONSTRAINT integracao_alerta_parametros CHECK (
  CASE tipo
  WHEN 'FALHAS' THEN
    quantidade IS NOT NULL AND minutos IS NOT NULL
  WHEN 'QUEBRA' THEN
    TRUE
  ELSE
    minutos IS NOT NULL
  END)
);

CREATE TRIGGER integracao_alerta_id
  BEFORE INSERT ON kravo_mat.integracao_alerta
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_alerta', 'kravo_mat.seq_integracao_alerta');

CREATE INDEX integracao_alerta_api ON kravo_mat.integracao_alerta(id_integracao_api)
WHERE
  ativo = 1;

-- Only administrators of the rule's API write its rules; a resource's rule names the resource's API.
CREATE FUNCTION kravo_mat.exigir_direito_alerta()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF NOT kravo_mat.age_pelo_catalogo() THEN
      IF TG_OP IN ('UPDATE', 'DELETE') AND NOT kravo_mat.usuario_administra_api(OLD.id_integracao_api) THEN
        RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra a API do alerta %', session_user, OLD.nome
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      IF TG_OP <> 'DELETE' AND NOT kravo_mat.usuario_administra_api(NEW.id_integracao_api) THEN
        RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra a API do alerta %', session_user, NEW.nome
          USING ERRCODE = 'insufficient_privilege';
      END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN
      RETURN OLD;
    END IF;
    IF NEW.id_integracao_recurso IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r
                        WHERE r.id_integracao_recurso = NEW.id_integracao_recurso
                          AND r.id_integracao_api = NEW.id_integracao_api) THEN
      RAISE EXCEPTION 'ORA-02291: o recurso % do alerta % não é da API %', NEW.id_integracao_recurso, NEW.nome,
        NEW.id_integracao_api
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NEW;
  END $$;

CREATE TRIGGER integracao_alerta_direito
  BEFORE INSERT OR UPDATE OR DELETE ON kravo_mat.integracao_alerta
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.exigir_direito_alerta();

-- What each rule keeps between events: when it last alerted, until when it is quiet and how much
-- happened meanwhile, and up to where its pending failures were looked at. A failure-count rule counts
-- its quiet period's failures from the log and the runs when the period is over, so that a failure
-- in a storm writes nothing here.
CREATE TABLE kravo_mat.integracao_alerta_estado(
  id_integracao_alerta numeric PRIMARY KEY REFERENCES kravo_mat.integracao_alerta ON DELETE CASCADE,
  alertado_em timestamp(6),
  silencio_ate timestamp(3),
  suprimidos integer NOT NULL DEFAULT 0,
  verificado_ate timestamp(0) NOT NULL DEFAULT '-infinity'
);

-- The last success of each job that a "no success" rule told about, so that it tells once.
CREATE TABLE kravo_mat.integracao_alerta_aviso(
  id_integracao_alerta numeric NOT NULL REFERENCES kravo_mat.integracao_alerta ON DELETE CASCADE,
  id_job numeric NOT NULL,
  referencia timestamp(3) NOT NULL,
  PRIMARY KEY (id_integracao_alerta, id_job)
);

-- The outbox: each alert due, written in the transaction of its cause, and one delivery per
-- recipient, which the notifier marks. QUANTIDADE says how many events the alert covers.
CREATE TABLE kravo_mat.integracao_alerta_disparo(
  id_disparo bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id_integracao_alerta numeric NOT NULL REFERENCES kravo_mat.integracao_alerta ON DELETE CASCADE,
  disparado_em timestamp(3) NOT NULL DEFAULT localtimestamp(3),
  id_integracao_recurso numeric,
  id_job numeric,
  quantidade integer NOT NULL,
  assunto varchar(400) NOT NULL,
  mensagem varchar(4000) NOT NULL
);

CREATE INDEX integracao_alerta_disparo_alerta ON kravo_mat.integracao_alerta_disparo(id_integracao_alerta, disparado_em);

CREATE TABLE kravo_mat.integracao_alerta_entrega(
  id_entrega bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id_disparo bigint NOT NULL REFERENCES kravo_mat.integracao_alerta_disparo ON DELETE CASCADE,
  canal varchar(7) NOT NULL CHECK (canal IN ('EMAIL', 'WEBHOOK')),
  destino varchar(400) NOT NULL,
  -- Sent with every attempt: a receiver that saw it already knows the alert.
  chave uuid NOT NULL DEFAULT gen_random_uuid() UNIQUE,
  situacao varchar(8) NOT NULL DEFAULT 'PENDENTE' CHECK (situacao IN ('PENDENTE', 'ENTREGUE', 'FALHOU')),
  tentativas integer NOT NULL DEFAULT 0,
  proxima_tentativa timestamp(3) NOT NULL DEFAULT localtimestamp(3),
  entregue_em timestamp(3),
  motivo varchar(1000)
);

CREATE INDEX integracao_alerta_entrega_disparo ON kravo_mat.integracao_alerta_entrega(id_disparo);

CREATE INDEX integracao_alerta_entrega_pendente ON kravo_mat.integracao_alerta_entrega(proxima_tentativa)
WHERE
  situacao = 'PENDENTE';

ALTER TABLE kravo_mat.integracao_alerta OWNER TO kravo_mat;

ALTER TABLE kravo_mat.integracao_alerta_estado OWNER TO kravo_mat;

ALTER TABLE kravo_mat.integracao_alerta_aviso OWNER TO kravo_mat;

ALTER TABLE kravo_mat.integracao_alerta_disparo OWNER TO kravo_mat;

ALTER TABLE kravo_mat.integracao_alerta_entrega OWNER TO kravo_mat;

ALTER SEQUENCE kravo_mat.seq_integracao_alerta
  OWNER TO kravo_mat;

-- The routines below run in the sessions that write the log and the queue (KRAVO_MAT's, the queue's
-- definer routines', a superuser's), which have the rights they need, and in the periodic check's
-- definer context: nobody else may call them. The triggers, which run at every write, are no definer
-- routines and set no search path (either would cost the writer more than the notification itself):
-- they call pg_catalog's functions by name. The SQL helpers set none either, so that they are
-- inlined into the plans of their callers, which pin theirs.
-- Writes one alert of a rule, or counts it while the rule is quiet. An alert after a quiet period
-- covers what was counted during it too.
CREATE FUNCTION kravo_mat.disparar_alerta(p_alerta numeric, p_recurso numeric, p_job numeric, p_quantidade integer, p_mensagem text)
  RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    regra kravo_mat.integracao_alerta%ROWTYPE;
    estado kravo_mat.integracao_alerta_estado%ROWTYPE;
    api text;
    recurso text;
    disparo bigint;
    total integer;
  BEGIN
    INSERT INTO kravo_mat.integracao_alerta_estado (id_integracao_alerta) VALUES (p_alerta) ON CONFLICT DO NOTHING;
    SELECT * INTO estado FROM kravo_mat.integracao_alerta_estado WHERE id_integracao_alerta = p_alerta FOR UPDATE;
    IF estado.silencio_ate > localtimestamp THEN
      UPDATE kravo_mat.integracao_alerta_estado SET suprimidos = suprimidos + p_quantidade
       WHERE id_integracao_alerta = p_alerta;
      RETURN;
    END IF;
    SELECT * INTO regra FROM kravo_mat.integracao_alerta WHERE id_integracao_alerta = p_alerta;
    SELECT a.nome INTO api FROM kravo_mat.integracao_api_cadastro a WHERE a.id_integracao_api = regra.id_integracao_api;
    SELECT r.nome_recurso INTO recurso FROM kravo_mat.integracao_recurso r WHERE r.id_integracao_recurso = p_recurso;
    total := p_quantidade + estado.suprimidos;
    INSERT INTO kravo_mat.integracao_alerta_disparo (id_integracao_alerta, id_integracao_recurso, id_job, quantidade,
                                                     assunto, mensagem)
    VALUES (p_alerta, p_recurso, p_job, total,
            left(format('Alerta %s: %s%s', regra.nome, api, ' / ' || recurso), 400),
            left(p_mensagem
                 || CASE WHEN estado.suprimidos > 0
                         THEN format(' Mais %s ocorrências desde o alerta anterior.', estado.suprimidos) ELSE '' END
                 || format(' Este alerta cobre %s ocorrência(s); o próximo vem depois de %s minutos de silêncio.',
                           total, regra.silencio_minutos), 4000))
    RETURNING id_disparo INTO disparo;
    INSERT INTO kravo_mat.integracao_alerta_entrega (id_disparo, canal, destino)
    SELECT disparo, 'EMAIL', e
      FROM regexp_split_to_table(btrim(regra.emails), '\s*[,;]\s*') e
     WHERE regra.emails IS NOT NULL
    UNION ALL
    SELECT disparo, 'WEBHOOK', regra.webhook_url WHERE regra.webhook_url IS NOT NULL;
    UPDATE kravo_mat.integracao_alerta_estado
       SET alertado_em = clock_timestamp()::timestamp(6),
           silencio_ate = localtimestamp + make_interval(mins => regra.silencio_minutos::integer), suprimidos = 0
     WHERE id_integracao_alerta = p_alerta;
    PERFORM pg_notify('kravo_alerta', disparo::text);
  END $$;

-- The active rules of a kind that cover a resource: its own and its API's.
CREATE FUNCTION kravo_mat.alertas_do_recurso(p_recurso numeric, p_tipo text)
  RETURNS SETOF kravo_mat.integracao_alerta
  LANGUAGE sql
  STABLE
  AS $$
    SELECT a.* FROM kravo_mat.integracao_alerta a
      JOIN kravo_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api
     WHERE r.id_integracao_recurso = p_recurso AND a.ativo = 1 AND a.tipo = p_tipo
       AND (a.id_integracao_recurso IS NULL OR a.id_integracao_recurso = p_recurso)
  $$;

-- The failures of a rule's scope after a moment: log entries in ERRO, and failed or timed-out runs of
-- its resources' jobs. An entry's month and index are found by its date, kept to the second.
CREATE FUNCTION kravo_mat.falhas_desde(p_alerta kravo_mat.integracao_alerta, p_desde timestamp)
  RETURNS bigint
  LANGUAGE sql
  STABLE
  AS $$
    SELECT (SELECT count(*) FROM kravo_mat.integracao_log l
             WHERE l.id_integracao_recurso IN (SELECT r.id_integracao_recurso FROM kravo_mat.integracao_recurso r
                                                WHERE r.id_integracao_api = p_alerta.id_integracao_api
                                                  AND (p_alerta.id_integracao_recurso IS NULL
                                                       OR r.id_integracao_recurso = p_alerta.id_integracao_recurso))
               AND l.data_criacao_log >= p_desde - interval '1 second' AND l.timestamp_log > p_desde
               AND l.situacao = 'ERRO')
         + (SELECT count(*) FROM kravo_mat.integracao_recurso r JOIN dbms_job.execucao e ON e.job = r.id_job::bigint
             WHERE r.id_integracao_api = p_alerta.id_integracao_api
               AND (p_alerta.id_integracao_recurso IS NULL OR r.id_integracao_recurso = p_alerta.id_integracao_recurso)
               AND e.inicio > p_desde AND e.resultado IN ('F', 'T'))
  $$;

-- A failure of a resource (a log entry in ERRO, or a failed run of its job): the failure-count rules
-- that cover it. A quiet rule reads its state and no more; the first failure after its quiet period,
-- when the periodic check has not come yet, tells the period's failures.
CREATE FUNCTION kravo_mat.registrar_falha(p_recurso numeric, p_job numeric)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
  DECLARE
    aberta record;
    regra kravo_mat.integracao_alerta%ROWTYPE;
    falhas bigint;
  BEGIN
    -- One statement finds the rules that are not quiet: in a storm, a failure reads no more.
    FOR aberta IN SELECT a.id_integracao_alerta, s.silencio_ate, s.alertado_em
                    FROM kravo_mat.alertas_do_recurso(p_recurso, 'FALHAS') a
                    LEFT JOIN kravo_mat.integracao_alerta_estado s ON s.id_integracao_alerta = a.id_integracao_alerta
                   WHERE s.silencio_ate IS NULL OR s.silencio_ate <= localtimestamp LOOP
      SELECT * INTO regra FROM kravo_mat.integracao_alerta WHERE id_integracao_alerta = aberta.id_integracao_alerta;
      IF aberta.silencio_ate IS NOT NULL THEN
        falhas := kravo_mat.falhas_desde(regra, aberta.alertado_em);
        PERFORM kravo_mat.disparar_alerta(regra.id_integracao_alerta, p_recurso, p_job, falhas::integer,
          pg_catalog.format('%s falhas desde o alerta anterior.', falhas));
        CONTINUE;
      END IF;
      falhas := kravo_mat.falhas_desde(regra, localtimestamp - make_interval(mins => regra.minutos::integer));
      IF falhas >= regra.quantidade THEN
        PERFORM kravo_mat.disparar_alerta(regra.id_integracao_alerta, p_recurso, p_job, falhas::integer,
          pg_catalog.format('%s falhas em %s minutos (o limite é %s).', falhas, regra.minutos, regra.quantidade));
      END IF;
    END LOOP;
  END $$;

-- The notifications: at every write, whoever writes, with no right needed but the notification's.
CREATE FUNCTION kravo_mat.avisar_log()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  BEGIN
    PERFORM pg_catalog.pg_notify('kravo_console',
                                 pg_catalog.concat_ws(' ', 'log', NEW.id_integracao_recurso, NEW.id_integracao_log));
    RETURN NULL;
  END $$;

CREATE TRIGGER integracao_log_evento
  AFTER INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.avisar_log();

CREATE FUNCTION kravo_mat.avisar_execucao()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  BEGIN
    PERFORM pg_catalog.pg_notify('kravo_console', pg_catalog.concat_ws(' ', 'execucao', NEW.job, NEW.resultado));
    RETURN NULL;
  END $$;

CREATE TRIGGER execucao_evento
  AFTER INSERT ON dbms_job.execucao
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.avisar_execucao();

-- The failures. The log is written by the catalogue's owner (its package, the resources' procedures)
-- and by superusers, who have the rights the rules need: a definer call at every failed exchange
-- would cost the writer more than the rest of the events. A run's failure and a broken job are
-- written by the queue's routines for any owner of jobs, and are looked at with the catalogue
-- owner's rights.
CREATE FUNCTION kravo_mat.avaliar_falha_log()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  BEGIN
    PERFORM kravo_mat.registrar_falha(NEW.id_integracao_recurso, NULL);
    RETURN NULL;
  END $$;

CREATE TRIGGER integracao_log_falha
  AFTER INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  WHEN(NEW.situacao = 'ERRO')
  EXECUTE FUNCTION kravo_mat.avaliar_falha_log();

CREATE FUNCTION kravo_mat.avaliar_falha_execucao()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    recurso numeric;
  BEGIN
    FOR recurso IN SELECT r.id_integracao_recurso FROM kravo_mat.integracao_recurso r WHERE r.id_job = NEW.job LOOP
      PERFORM kravo_mat.registrar_falha(recurso, NEW.job);
    END LOOP;
    RETURN NULL;
  END $$;

CREATE TRIGGER execucao_falha
  AFTER INSERT ON dbms_job.execucao
  FOR EACH ROW
  WHEN(NEW.resultado IN('F', 'T'))
  EXECUTE FUNCTION kravo_mat.avaliar_falha_execucao();

CREATE FUNCTION kravo_mat.avisar_quebra()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    recurso kravo_mat.integracao_recurso%ROWTYPE;
    regra kravo_mat.integracao_alerta%ROWTYPE;
  BEGIN
    PERFORM pg_catalog.pg_notify('kravo_console', pg_catalog.concat_ws(' ', 'job', NEW.job, NEW.broken));
    IF NEW.broken = 'Y' THEN
      FOR recurso IN SELECT * FROM kravo_mat.integracao_recurso r WHERE r.id_job = NEW.job LOOP
        FOR regra IN SELECT * FROM kravo_mat.alertas_do_recurso(recurso.id_integracao_recurso, 'QUEBRA') LOOP
          PERFORM kravo_mat.disparar_alerta(regra.id_integracao_alerta, recurso.id_integracao_recurso, NEW.job, 1,
            pg_catalog.format('O job %s do recurso %s parou depois de %s falhas seguidas: %s', NEW.job, recurso.nome_recurso,
                   NEW.failures, coalesce(NEW.last_error, '')));
        END LOOP;
      END LOOP;
    END IF;
    RETURN NULL;
  END $$;

CREATE TRIGGER job_quebra_evento
  AFTER UPDATE OF broken ON dbms_job.job
  FOR EACH ROW
  WHEN(OLD.broken IS DISTINCT FROM NEW.broken)
  EXECUTE FUNCTION kravo_mat.avisar_quebra();

-- The rules that time decides, run every minute or so (the notifier's sweep calls it; a job of the
-- queue may too): the quiet periods that ended with events counted, the jobs without a success for
-- too long, and the failures that became too old while pending. Returns how many alerts it wrote.
CREATE FUNCTION kravo_mat.verificar_alertas()
  RETURNS integer
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    antes constant bigint := coalesce((SELECT max(id_disparo) FROM kravo_mat.integracao_alerta_disparo), 0);
    regra kravo_mat.integracao_alerta%ROWTYPE;
    estado kravo_mat.integracao_alerta_estado%ROWTYPE;
    falhas bigint;
    parado record;
    ate timestamp(0);
    pendentes bigint;
    recurso numeric;
  BEGIN
    -- Quiet periods over: one alert for what happened during each, or none and the rule is at rest.
    FOR estado IN SELECT * FROM kravo_mat.integracao_alerta_estado WHERE silencio_ate <= localtimestamp LOOP
      SELECT * INTO regra FROM kravo_mat.integracao_alerta WHERE id_integracao_alerta = estado.id_integracao_alerta;
      falhas := CASE WHEN regra.tipo = 'FALHAS' THEN kravo_mat.falhas_desde(regra, estado.alertado_em) ELSE 0 END;
      IF falhas + estado.suprimidos > 0 THEN
        PERFORM kravo_mat.disparar_alerta(regra.id_integracao_alerta, regra.id_integracao_recurso, NULL, falhas::integer,
          CASE WHEN regra.tipo = 'FALHAS' THEN format('%s falhas desde o alerta anterior.', falhas)
               ELSE 'Ocorrências durante o período de silêncio do alerta.' END);
      ELSE
        UPDATE kravo_mat.integracao_alerta_estado SET silencio_ate = NULL
         WHERE id_integracao_alerta = estado.id_integracao_alerta;
      END IF;
    END LOOP;
    FOR parado IN
      SELECT a.id_integracao_alerta, a.minutos, r.id_integracao_recurso, r.nome_recurso, j.job, j.ref
        FROM kravo_mat.integracao_alerta a
        JOIN kravo_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api
                                           AND (a.id_integracao_recurso IS NULL OR a.id_integracao_recurso = r.id_integracao_recurso)
        CROSS JOIN LATERAL (SELECT d.job, coalesce(d.last_date::timestamp(3),
                                                   (SELECT min(e.inicio) FROM dbms_job.execucao e WHERE e.job = d.job::bigint)) AS ref
                              FROM dbms_job.job d WHERE d.job = r.id_job) j
       WHERE a.ativo = 1 AND a.tipo = 'SEM SUCESSO'
         AND j.ref < localtimestamp - make_interval(mins => a.minutos::integer)
         AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_alerta_aviso v
                          WHERE v.id_integracao_alerta = a.id_integracao_alerta AND v.id_job = j.job AND v.referencia = j.ref)
    LOOP
      INSERT INTO kravo_mat.integracao_alerta_aviso (id_integracao_alerta, id_job, referencia)
      VALUES (parado.id_integracao_alerta, parado.job, parado.ref)
      ON CONFLICT (id_integracao_alerta, id_job) DO UPDATE SET referencia = excluded.referencia;
      PERFORM kravo_mat.disparar_alerta(parado.id_integracao_alerta, parado.id_integracao_recurso, parado.job, 1,
        format('O job %s do recurso %s não tem execução com sucesso desde %s (limite: %s minutos).', parado.job,
               parado.nome_recurso, to_char(parado.ref, 'DD/MM/YYYY HH24:MI:SS'), parado.minutos));
    END LOOP;
    FOR regra IN SELECT * FROM kravo_mat.integracao_alerta WHERE ativo = 1 AND tipo = 'PENDENTE' LOOP
      INSERT INTO kravo_mat.integracao_alerta_estado (id_integracao_alerta) VALUES (regra.id_integracao_alerta)
      ON CONFLICT DO NOTHING;
      ate := localtimestamp(0) - make_interval(mins => regra.minutos::integer);
      SELECT count(*), min(l.id_integracao_recurso) INTO pendentes, recurso
        FROM kravo_mat.integracao_log l
       WHERE l.id_integracao_recurso IN (SELECT r.id_integracao_recurso FROM kravo_mat.integracao_recurso r
                                          WHERE r.id_integracao_api = regra.id_integracao_api
                                            AND (regra.id_integracao_recurso IS NULL
                                                 OR r.id_integracao_recurso = regra.id_integracao_recurso))
         AND l.data_criacao_log > (SELECT s.verificado_ate FROM kravo_mat.integracao_alerta_estado s
                                    WHERE s.id_integracao_alerta = regra.id_integracao_alerta)
         AND l.data_criacao_log <= ate
         AND l.resolve_integracao = 1;
      UPDATE kravo_mat.integracao_alerta_estado SET verificado_ate = ate WHERE id_integracao_alerta = regra.id_integracao_alerta;
      IF pendentes > 0 THEN
        PERFORM kravo_mat.disparar_alerta(regra.id_integracao_alerta,
          coalesce(regra.id_integracao_recurso, CASE WHEN pendentes = 1 THEN recurso END), NULL, pendentes::integer,
          format('%s falha(s) pendente(s) há mais de %s minutos.', pendentes, regra.minutos));
      END IF;
    END LOOP;
    RETURN (SELECT count(*) FROM kravo_mat.integracao_alerta_disparo WHERE id_disparo > antes);
  END $$;

ALTER FUNCTION kravo_mat.exigir_direito_alerta() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.alertas_do_recurso(numeric, text) OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.falhas_desde(kravo_mat.integracao_alerta, timestamp) OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.disparar_alerta(numeric, numeric, numeric, integer, text) OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.registrar_falha(numeric, numeric) OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.avisar_log() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.avisar_execucao() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.avisar_quebra() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.avaliar_falha_log() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.avaliar_falha_execucao() OWNER TO kravo_mat;

ALTER FUNCTION kravo_mat.verificar_alertas() OWNER TO kravo_mat;

-- Triggers fire whoever writes; nobody calls these routines by hand but their owner and the notifier.
REVOKE ALL ON FUNCTION kravo_mat.disparar_alerta(numeric, numeric, numeric, integer, text), kravo_mat.registrar_falha(numeric, numeric), kravo_mat.avisar_log(), kravo_mat.avisar_execucao(), kravo_mat.avisar_quebra(), kravo_mat.avaliar_falha_log(), kravo_mat.avaliar_falha_execucao(), kravo_mat.verificar_alertas(), kravo_mat.alertas_do_recurso(numeric, text), kravo_mat.falhas_desde(kravo_mat.integracao_alerta, timestamp) FROM PUBLIC;

GRANT EXECUTE ON FUNCTION kravo_mat.verificar_alertas() TO kravo_notificador;

-- Who sees and keeps what. Users of an API see its rules and their alerts; its administrators write
-- the rules (the trigger above). The webhook secret is written by the console and read by the
-- notifier alone. The outbox is written by the rules' routines, and marked by the notifier.
REVOKE ALL ON kravo_mat.integracao_alerta, kravo_mat.integracao_alerta_estado, kravo_mat.integracao_alerta_aviso, kravo_mat.integracao_alerta_disparo, kravo_mat.integracao_alerta_entrega FROM PUBLIC, kravo_user;

GRANT SELECT (id_integracao_alerta, id_integracao_api, id_integracao_recurso, nome, tipo, quantidade, minutos, silencio_minutos, emails, webhook_url, segredo_definido, ativo), INSERT (id_integracao_alerta, id_integracao_api, id_integracao_recurso, nome, tipo, quantidade, minutos, silencio_minutos, emails, webhook_url, webhook_segredo, ativo), UPDATE (id_integracao_alerta, id_integracao_api, id_integracao_recurso, nome, tipo, quantidade, minutos, silencio_minutos, emails, webhook_url, webhook_segredo, ativo) ON kravo_mat.integracao_alerta TO kravo_user;

GRANT DELETE ON kravo_mat.integracao_alerta TO kravo_user;

GRANT USAGE ON SEQUENCE kravo_mat.seq_integracao_alerta
  TO kravo_user;

GRANT SELECT ON kravo_mat.integracao_alerta_disparo, kravo_mat.integracao_alerta_entrega TO kravo_user;

GRANT USAGE ON SCHEMA kravo_mat TO kravo_notificador;

GRANT SELECT (id_integracao_alerta, nome, webhook_segredo) ON kravo_mat.integracao_alerta TO kravo_notificador;

GRANT SELECT ON kravo_mat.integracao_alerta_disparo, kravo_mat.integracao_alerta_entrega TO kravo_notificador;

GRANT UPDATE (situacao, tentativas, proxima_tentativa, entregue_em, motivo) ON kravo_mat.integracao_alerta_entrega TO kravo_notificador;

ALTER TABLE kravo_mat.integracao_alerta ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_alerta_leitura ON kravo_mat.integracao_alerta
  FOR SELECT TO kravo_user
    USING (kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_ve_api(id_integracao_api));

CREATE POLICY integracao_alerta_inclusao ON kravo_mat.integracao_alerta
  FOR INSERT TO kravo_user
    WITH CHECK (TRUE);

CREATE POLICY integracao_alerta_alteracao ON kravo_mat.integracao_alerta
  FOR UPDATE TO kravo_user
    USING (kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_administra_api(id_integracao_api))
      WITH CHECK (TRUE);

CREATE POLICY integracao_alerta_exclusao ON kravo_mat.integracao_alerta
  FOR DELETE TO kravo_user
    USING (kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_administra_api(id_integracao_api));

CREATE POLICY integracao_alerta_notificador ON kravo_mat.integracao_alerta
  FOR SELECT TO kravo_notificador
    USING (TRUE);

ALTER TABLE kravo_mat.integracao_alerta_disparo ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_alerta_disparo_leitura ON kravo_mat.integracao_alerta_disparo
  FOR SELECT TO kravo_user
    USING (id_integracao_alerta IN (
      SELECT
        a.id_integracao_alerta
      FROM
        kravo_mat.integracao_alerta a));

CREATE POLICY integracao_alerta_disparo_notificador ON kravo_mat.integracao_alerta_disparo
  FOR SELECT TO kravo_notificador
    USING (TRUE);

ALTER TABLE kravo_mat.integracao_alerta_entrega ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_alerta_entrega_leitura ON kravo_mat.integracao_alerta_entrega
  FOR SELECT TO kravo_user
    USING (id_disparo IN (
      SELECT
        d.id_disparo
      FROM
        kravo_mat.integracao_alerta_disparo d));

CREATE POLICY integracao_alerta_entrega_notificador ON kravo_mat.integracao_alerta_entrega TO kravo_notificador
  USING (TRUE)
  WITH CHECK (TRUE);

COMMIT;
