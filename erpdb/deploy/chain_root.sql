-- An entry's chain of attempts is named by its first entry, the one no resolution wrote: one function
-- says which, for the trigger that keeps the attempts, the view of the ties and the log viewer.
BEGIN;

-- A set of one row, so that a query's planner reads it in place, as a subquery of its own.
CREATE FUNCTION kravo_mat.raiz_da_cadeia(p_id_integracao_log numeric)
  RETURNS TABLE(
    raiz numeric)
  LANGUAGE sql
  STABLE ROWS 1
  AS $$
    SELECT coalesce((SELECT t.id_integracao_log FROM kravo_mat.integracao_log_tentativa t
                      WHERE t.id_integracao_log_tentativa = p_id_integracao_log), p_id_integracao_log)
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.registrar_tentativa()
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
    SELECT c.raiz INTO raiz FROM kravo_mat.raiz_da_cadeia(resolvido) c;
    INSERT INTO kravo_mat.integracao_log_tentativa (id_integracao_log, id_integracao_log_tentativa)
    SELECT l.id_integracao_log, NEW.id_integracao_log
      FROM kravo_mat.integracao_log l
     WHERE l.id_integracao_log = raiz
       AND l.id_integracao_recurso = NEW.id_integracao_recurso
       AND l.id_integracao_log < NEW.id_integracao_log
    ON CONFLICT DO NOTHING;
    RETURN NULL;
  END $$;

CREATE OR REPLACE VIEW kravo_mat.integracao_log_vinculo AS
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
  CROSS JOIN LATERAL kravo_mat.raiz_da_cadeia(i.id_integracao_log) r
  CROSS JOIN LATERAL (
    SELECT
      1 + count(*) AS tentativas,
      greatest(max(a.data_criacao_log), CASE WHEN r.raiz = i.id_integracao_log THEN
          i.data_criacao_log
        ELSE
          (
            SELECT
              p.data_criacao_log
            FROM kravo_mat.integracao_log p
            WHERE
              p.id_integracao_log = r.raiz)
        END) AS ultima_tentativa
    FROM
      kravo_mat.integracao_log_tentativa t
      JOIN kravo_mat.integracao_log a ON a.id_integracao_log = t.id_integracao_log_tentativa
    WHERE
      t.id_integracao_log = r.raiz) c;

COMMIT;
