BEGIN;

-- Which log entries a resolution wrote. A resolution settles its entry by filling
-- ID_RESOLVE_INTEGRACAO only when it succeeds; a failed attempt leaves nothing that ties it to the
-- entry it was run for. The client names that entry in a setting of its session while it runs the
-- resolution, and each entry written meanwhile is kept here as an attempt of the first entry of the
-- chain (the one no resolution wrote), so a failure run again and again keeps one list of attempts.
CREATE TABLE kravo_mat.integracao_log_tentativa(
  id_integracao_log numeric NOT NULL REFERENCES kravo_mat.integracao_log ON DELETE CASCADE,
  id_integracao_log_tentativa numeric PRIMARY KEY REFERENCES kravo_mat.integracao_log ON DELETE CASCADE
);

CREATE INDEX integracao_log_tentativa_log ON kravo_mat.integracao_log_tentativa(id_integracao_log);

-- The entries a resolution settled, read from the entry it wrote.
CREATE INDEX integracao_log_resolve ON kravo_mat.integracao_log(id_resolve_integracao)
WHERE
  id_resolve_integracao IS NOT NULL;

-- The session setting is the caller's word only: an entry is kept as an attempt of an earlier entry
-- of the same resource and nothing else, which a member could log anyway through the log package.
CREATE FUNCTION kravo_mat.registrar_tentativa()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    texto constant text := current_setting('kravo_mat.resolucao_em_curso', true);
    resolvido numeric;
    raiz numeric;
  BEGIN
    IF coalesce(texto, '') !~ '^[0-9]{1,30}$' THEN
      RETURN NULL;
    END IF;
    resolvido := texto::numeric;
    raiz := coalesce((SELECT t.id_integracao_log FROM kravo_mat.integracao_log_tentativa t
                       WHERE t.id_integracao_log_tentativa = resolvido), resolvido);
    INSERT INTO kravo_mat.integracao_log_tentativa (id_integracao_log, id_integracao_log_tentativa)
    SELECT l.id_integracao_log, NEW.id_integracao_log
      FROM kravo_mat.integracao_log l
     WHERE l.id_integracao_log = raiz
       AND l.id_integracao_recurso = NEW.id_integracao_recurso
       AND l.id_integracao_log < NEW.id_integracao_log
    ON CONFLICT DO NOTHING;
    RETURN NULL;
  END $$;

ALTER FUNCTION kravo_mat.registrar_tentativa() OWNER TO kravo_mat;

-- Entries are written by the catalogue's owner, through its package and the resources' procedures.
GRANT INSERT ON kravo_mat.integracao_log_tentativa TO kravo_mat;

CREATE TRIGGER integracao_log_tentativa
  AFTER INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.registrar_tentativa();

-- The resolution of an entry starts and ends in the client's session; the package's routines only
-- set the session's own setting, with the caller's rights.
CREATE PROCEDURE pkg_integracao_log.iniciar_resolucao(p_id_integracao_log numeric)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$ BEGIN PERFORM set_config('kravo_mat.resolucao_em_curso', trunc(p_id_integracao_log)::text, false); END $$;

CREATE PROCEDURE pkg_integracao_log.encerrar_resolucao()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$ BEGIN PERFORM set_config('kravo_mat.resolucao_em_curso', '', false); END $$;

-- Per entry, what ties it to other entries: how many failed entries it settled, and how many tries
-- its chain of attempts holds (the first entry and each attempt) with the time of the newest.
CREATE VIEW kravo_mat.integracao_log_vinculo AS
SELECT
  i.id_integracao_log,
  i.id_integracao_recurso,
  i.data_criacao_log,
  i.situacao,
  i.codigo_empresa,
(
    SELECT
      count(*)
    FROM
      kravo_mat.integracao_log s
    WHERE
      s.id_resolve_integracao = i.id_integracao_log
      AND s.id_integracao_recurso = i.id_integracao_recurso) AS resolvidos,
  c.tentativas,
  c.ultima_tentativa
FROM
  kravo_mat.integracao_log i
  CROSS JOIN LATERAL (
    SELECT
      coalesce((
        SELECT
          t.id_integracao_log
        FROM kravo_mat.integracao_log_tentativa t
        WHERE
          t.id_integracao_log_tentativa = i.id_integracao_log), i.id_integracao_log) AS raiz) r
  CROSS JOIN LATERAL (
    SELECT
      1 + count(*) AS tentativas,
      greatest(max(a.data_criacao_log),(
          SELECT
            p.data_criacao_log
          FROM kravo_mat.integracao_log p
          WHERE
            p.id_integracao_log = r.raiz)) AS ultima_tentativa
    FROM
      kravo_mat.integracao_log_tentativa t
      JOIN kravo_mat.integracao_log a ON a.id_integracao_log = t.id_integracao_log_tentativa
    WHERE
      t.id_integracao_log = r.raiz) c;

COMMIT;
