-- The rule of a job's block, read by one lexer: pieces of a few kinds, and calls of procedures with
-- literal arguments, written anew from their pieces. The resources' targets are read by it too
-- (kravo_mat.alvo_recusado).
BEGIN;

-- The pieces of a job's block: identifiers in lower case ("i:name"), numbers ("n:1.5"), texts
-- between single quotes with '' for a quote ("s:text") and the punctuation ( ) , ; . + - * /
-- ("p:;"). Anything else (other quotes, dollar quoting, comments, backslashes outside a text) is
-- refused, so no text can end where the server would see it end differently. One pass over the
-- text, after its length is checked.
CREATE OR REPLACE FUNCTION dbms_job.elementos(p_what text)
  RETURNS text[]
  LANGUAGE plpgsql
  IMMUTABLE
  AS $$
  DECLARE
    trecho text[];
    elementos text[] := '{}';
  BEGIN
    IF length(p_what) > 4000 THEN
      RAISE EXCEPTION 'ORA-06550: bloco do job com mais de 4000 caracteres (%)', length(p_what);
    END IF;
    FOR trecho IN
      SELECT regexp_matches(p_what, '(\s+)|(--|/\*)|([A-Za-z_][A-Za-z0-9_$#]*)|([0-9]+(?:\.[0-9]+)?|\.[0-9]+)'
                                    '|(''(?:[^'']|'''')*'')|([(),;.+*/-])|(.)', 'g')
    LOOP
      CASE
        WHEN trecho[1] IS NOT NULL THEN
          NULL;
        WHEN trecho[2] IS NOT NULL THEN
          RAISE EXCEPTION 'ORA-06550: comentário não permitido no bloco do job: %', p_what;
        WHEN trecho[3] IS NOT NULL THEN
          elementos := elementos || ('i:' || lower(trecho[3]));
        WHEN trecho[4] IS NOT NULL THEN
          elementos := elementos || ('n:' || trecho[4]);
        WHEN trecho[5] IS NOT NULL THEN
          elementos := elementos || ('s:' || replace(substr(trecho[5], 2, length(trecho[5]) - 2), '''''', ''''));
        WHEN trecho[6] IS NOT NULL THEN
          elementos := elementos || ('p:' || trecho[6]);
        WHEN trecho[7] = '''' THEN
          RAISE EXCEPTION 'ORA-01756: texto sem aspas de fechamento no bloco do job: %', p_what;
        ELSE
          RAISE EXCEPTION 'ORA-06550: caractere não permitido no bloco do job: %', trecho[7];
      END CASE;
    END LOOP;
    RETURN elementos;
  END $$;

-- The type dbms_job.chamada is made by the change job_queue.
-- The calls of a job's block, as the queue runs them. A block is "begin <statement>; ... end;"
-- whose statements are procedure calls (owner.package.member, owner.procedure or procedure) with
-- arguments made of texts, numbers, NULL and SYSDATE arithmetic, or COMMIT or NULL. COMMIT is
-- dropped: every run is a transaction of its own (or the caller's, when run now). Each call is
-- written anew from its pieces, so nothing of the block reaches the server as it was written. A
-- job may not call the queue's own routines nor the catalogue's packages, which decide who may
-- create, drop and run jobs and who writes the log.
CREATE OR REPLACE FUNCTION dbms_job.chamadas(p_what text)
  RETURNS SETOF dbms_job.chamada
  LANGUAGE plpgsql
  IMMUTABLE
  AS $$
  DECLARE
    elementos constant text[] := dbms_job.elementos(p_what);
    i integer := 2;
    nome text[];
    argumentos text[];
    quantidade integer;
    profundidade integer;
  BEGIN
    IF elementos[1] IS DISTINCT FROM 'i:begin' THEN
      RAISE EXCEPTION 'ORA-06550: bloco do job inválido: %', p_what;
    END IF;
    LOOP
      IF elementos[i] IS NULL THEN
        RAISE EXCEPTION 'ORA-06550: bloco do job sem END: %', p_what;
      END IF;
      IF elementos[i] = 'i:end' THEN
        IF elementos[i + 1] = 'p:;' THEN
          i := i + 1;
        END IF;
        IF elementos[i + 1] IS NOT NULL THEN
          RAISE EXCEPTION 'ORA-06550: texto depois do END do bloco do job: %', p_what;
        END IF;
        RETURN;
      END IF;
      IF elementos[i] IN ('i:commit', 'i:null') AND elementos[i + 1] = 'p:;' THEN
        i := i + 2;
        CONTINUE;
      END IF;
      -- The procedure's name: up to three identifiers joined by dots.
      nome := '{}';
      LOOP
        IF left(elementos[i], 2) IS DISTINCT FROM 'i:' OR elementos[i] IN ('i:begin', 'i:end') THEN
          RAISE EXCEPTION 'ORA-06550: comando não permitido no bloco do job: %', p_what;
        END IF;
        nome := nome || substr(elementos[i], 3);
        i := i + 1;
        EXIT WHEN elementos[i] IS DISTINCT FROM 'p:.' OR cardinality(nome) = 3;
        i := i + 1;
      END LOOP;
      -- owner.package.member: each package is a schema of its own name.
      IF cardinality(nome) = 3 THEN
        nome := nome[2:3];
      END IF;
      IF cardinality(nome) = 2 AND nome[1] IN ('dbms_job', 'pkg_integracao_recurso', 'pkg_integracao_log') THEN
        RAISE EXCEPTION 'ORA-06550: um job não chama %.%: a fila de jobs e os pacotes do catálogo não são chamados por jobs',
          nome[1], nome[2]
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      argumentos := '{}';
      quantidade := 0;
      IF elementos[i] = 'p:(' THEN
        profundidade := 1;
        i := i + 1;
        IF elementos[i] IS DISTINCT FROM 'p:)' THEN
          quantidade := 1;
        END IF;
        WHILE profundidade > 0 LOOP
          CASE
            WHEN elementos[i] IS NULL THEN
              RAISE EXCEPTION 'ORA-06550: parêntese sem fechamento no bloco do job: %', p_what;
            WHEN elementos[i] IN ('p:(', 'p:)') THEN
              profundidade := profundidade + CASE elementos[i] WHEN 'p:(' THEN 1 ELSE -1 END;
              IF profundidade > 0 THEN
                argumentos := argumentos || substr(elementos[i], 3);
              END IF;
            WHEN elementos[i] IN ('p:,', 'p:+', 'p:-', 'p:*', 'p:/') THEN
              argumentos := argumentos || substr(elementos[i], 3);
              IF elementos[i] = 'p:,' AND profundidade = 1 THEN
                quantidade := quantidade + 1;
              END IF;
            -- Division is decimal, as on Oracle: 1/24 is an hour, not zero.
            WHEN left(elementos[i], 2) = 'n:' AND 'p:/' IN (elementos[i - 1], elementos[i + 1]) THEN
              argumentos := argumentos || format('(%s::numeric)', substr(elementos[i], 3));
            WHEN left(elementos[i], 2) = 'n:' THEN
              argumentos := argumentos || substr(elementos[i], 3);
            WHEN elementos[i] = 'i:null' THEN
              argumentos := argumentos || 'NULL'::text;
            WHEN elementos[i] = 'i:sysdate' THEN
              argumentos := argumentos || 'localtimestamp(0)'::text;
            WHEN left(elementos[i], 2) = 's:' THEN
              argumentos := argumentos || quote_literal(substr(elementos[i], 3));
            ELSE
              RAISE EXCEPTION 'ORA-06550: argumento não permitido no bloco do job: %', p_what;
          END CASE;
          i := i + 1;
        END LOOP;
      END IF;
      IF elementos[i] IS DISTINCT FROM 'p:;' THEN
        RAISE EXCEPTION 'ORA-06550: comando não permitido no bloco do job: %', p_what;
      END IF;
      i := i + 1;
      RETURN NEXT (CASE WHEN cardinality(nome) = 2 THEN nome[1] END, nome[cardinality(nome)],
                   array_to_string(argumentos, ' '), quantidade)::dbms_job.chamada;
    END LOOP;
  END $$;

-- The statements of a job's block, as the queue runs them.
CREATE OR REPLACE FUNCTION dbms_job.comandos(p_what text)
  RETURNS text[]
  LANGUAGE sql
  IMMUTABLE
  AS $$
    SELECT coalesce(array_agg(format('CALL %s(%s)', concat_ws('.', quote_ident(esquema), quote_ident(procedimento)),
                                     argumentos)), '{}')
      FROM dbms_job.chamadas(p_what)
  $$;

-- Nobody but the catalogue's owner, who keeps the console's jobs, runs the family's routines.
REVOKE ALL ON ROUTINE dbms_job.chamadas(text), dbms_job.comandos(text), dbms_job.elementos(text) FROM PUBLIC;

GRANT EXECUTE ON ROUTINE dbms_job.chamadas(text), dbms_job.comandos(text), dbms_job.elementos(text) TO kravo_mat;

-- The resources' trigger reads a target for every member.
GRANT EXECUTE ON FUNCTION dbms_job.elementos(text), dbms_job.chamadas(text) TO kravo_user;

COMMIT;
