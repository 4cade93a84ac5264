-- Texts kept in columns of 4,000 characters: a run's error, a job's last error, a log entry's
-- message and notes; and a log entry's key, situation and identifier, kept in shorter columns.
-- Characters, not bytes: no cut falls inside a multibyte character.
\set VERBOSITY terse
-- A run's error as the history keeps it: cut after the last whole word that fits.
SELECT
  what,
  length(kept),
  octet_length(kept) AS bytes,
  RIGHT (kept,
    12) AS ends_with
FROM (
  VALUES ('4,000 characters', repeat('x', 4000)),
('4,001 characters in one word', repeat('x', 4001)),
('words past the limit', repeat('palavra ', 625) || 'fim'),
('a word that ends at the limit', repeat('x', 4000) || ' depois'),
('spaces across the limit', repeat('x', 3990) || repeat(' ', 20) || 'depois'),
('two-byte characters', repeat('ação ', 1000) || 'fim'),
('no error', NULL)) AS c(what, error),
  LATERAL (
    SELECT
      dbms_job.texto_do_erro(error) AS kept) k;

-- A job's block: 4,000 characters at most, refused before it is read.
SELECT
  length(block),
  array_length(dbms_job.comandos(block), 1) AS calls
FROM (
  SELECT
    'begin x(1);' || repeat(' ', 3985) || 'end;' AS block) b;

SELECT
  length(block),
  dbms_job.comandos(block)
FROM (
  SELECT
    'begin x(1);' || repeat(' ', 3986) || 'end;' AS block) b;

-- A failing job's run: the job keeps the error's first 4,000 characters, its history the whole
-- words among them. The job belongs to a role of its own, so that the queue's pass runs it alone.
CREATE ROLE cut_owner LOGIN IN ROLE kravo_mat;

CREATE SCHEMA cut_test;

GRANT USAGE ON SCHEMA cut_test TO cut_owner;

CREATE PROCEDURE cut_test.fail()
LANGUAGE plpgsql
AS $$
  BEGIN
    RAISE EXCEPTION '%', repeat('falhou ', 1000);
  END $$;

SET SESSION AUTHORIZATION cut_owner;

CALL dbms_job.isubmit(950, 'begin cut_test.fail; end;', timestamp '2026-01-01 00:00:00', 'sysdate + 1');

CALL dbms_job.executar_pendentes();

RESET SESSION AUTHORIZATION;

SELECT
  failures,
  length(last_error),
  RIGHT (last_error,
    8) AS ends_with
FROM
  dbms_job.job
WHERE
  job = 950;

SELECT
  resultado,
  length(erro),
  RIGHT (erro,
    8) AS ends_with
FROM
  dbms_job.execucao
WHERE
  job = 950;

SET SESSION AUTHORIZATION cut_owner;

CALL dbms_job.remove(950);

RESET SESSION AUTHORIZATION;

DROP SCHEMA cut_test CASCADE;

DROP ROLE cut_owner;

-- A log entry keeps the first 4,000 characters of its message, and its notes say which document
-- was cut (documents keep 4 MiB of characters).
BEGIN;

CALL pkg_integracao_log.inserir_log(1, 'cut', '1', 'Executada', repeat('x', 4194305), '{}', repeat('ç', 5000), 0, NULL);

SELECT
  length(mensagem_retorno),
  octet_length(mensagem_retorno) AS bytes,
  length(json_envio),
  informacoes
FROM
  kravo_mat.integracao_log
WHERE
  identificador = 'cut';

ROLLBACK;

-- A key, identifier or situation word longer than its column (100, 200 and 30 characters) is kept
-- cut to it, by characters, and the notes say which. An unknown word is kept in upper case, as
-- any unknown word is; the word as given yields to the notes of the cuts.
BEGIN;

CALL pkg_integracao_log.inserir_log(1, repeat('i', 250), repeat('ç', 150), 'Executada', '{}', '{}', 'OK', 0, NULL);

CALL pkg_integracao_log.inserir_log(1, 'cut', repeat('9', 120), 'Executada', '{}', '{}', 'OK', 0, NULL);

CALL pkg_integracao_log.inserir_log(1, 'cut', '1', 'situação desconhecida do outro lado', '{}', '{}', 'OK', 0, NULL);

CALL pkg_integracao_log.inserir_log(1, 'cut', '2', repeat('é', 5000), repeat('x', 4194305), '{}', 'OK', 0, NULL);

SELECT
  length(identificador) AS identifier,
  length(chave_caracter) AS key_chars,
  octet_length(chave_caracter) AS key_bytes,
  length(chave) AS number_key,
  situacao,
  resolve_integracao AS pending,
  length(informacoes) AS notes,
  RIGHT (informacoes,
    112) AS notes_end
FROM
  kravo_mat.integracao_log
WHERE
  id_integracao_recurso = 1
  AND informacoes ~ 'cortad'
ORDER BY
  id_integracao_log;

ROLLBACK;

-- A resolution settles the failure of the same key as it was kept.
BEGIN;

CALL pkg_integracao_log.inserir_log(1, 'cut', repeat('k', 101), 'Falha na Execução', '{}', '{}', 'falhou', 0, NULL);

CALL pkg_integracao_log.inserir_log(1, 'cut', repeat('k', 101), 'Resolvido', '{}', '{}', 'OK', 0, NULL);

SELECT
  situacao,
  resolve_integracao AS pending,
  id_resolve_integracao = max(id_integracao_log) OVER () AS settled_by_the_resolution
FROM
  kravo_mat.integracao_log
WHERE
  chave_caracter = repeat('k', 100)
ORDER BY
  id_integracao_log;

ROLLBACK;
