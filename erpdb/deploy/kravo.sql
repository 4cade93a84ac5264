BEGIN;

-- General services of the ERP database: schemas, the session's own rows, companies, user
-- restrictions, error translation, accounting inconsistencies and the role of the module.
CREATE SCHEMA IF NOT EXISTS kravo;

CREATE SCHEMA IF NOT EXISTS kravo_fis;

CREATE SCHEMA IF NOT EXISTS kravo_mat;

CREATE SCHEMA IF NOT EXISTS kravo_pec;

CREATE SCHEMA IF NOT EXISTS kravo_pcp;

-- Packages are schemas of their own name.
CREATE SCHEMA IF NOT EXISTS pkg_kravo;

CREATE SCHEMA IF NOT EXISTS pkg_erro;

CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE VIEW kravo.dual AS
SELECT
  'X'::varchar(1) AS dummy;

-- Identifies the current server session by a random token, made when the session first needs one
-- and kept in a setting of the session: a process id is reused by later sessions and can be waited
-- for, a token cannot be guessed. A session that sets the setting itself only hides its own rows.
CREATE FUNCTION kravo.sessao_atual()
  RETURNS text
  LANGUAGE plpgsql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    chave text := current_setting('kravo.sessao', true);
  BEGIN
    IF coalesce(chave, '') = '' THEN
      chave := gen_random_uuid()::text;
      PERFORM set_config('kravo.sessao', chave, false);
    END IF;
    RETURN chave;
  END $$;

-- Host parameter rows: every session sees and deletes only the rows it wrote itself. Users reach
-- them only through the view (the table holds every session's rows, passwords included); the
-- security barrier keeps a user's own conditions from seeing rows the view filters out.
CREATE TABLE kravo.kravo_session_linha(
  sessao text NOT NULL DEFAULT kravo.sessao_atual(),
  name varchar(100) NOT NULL,
  c_value varchar(4000),
  n_value numeric
);

CREATE INDEX kravo_session_linha_sessao ON kravo.kravo_session_linha(sessao);

CREATE VIEW kravo.kravo_session WITH ( security_barrier
) AS
SELECT
  name,
  c_value,
  n_value
FROM
  kravo.kravo_session_linha
WHERE
  sessao = kravo.sessao_atual(
) WITH CHECK OPTION;

-- Companies.
CREATE TABLE kravo_fis.empresa(
  codigo_empresa numeric(4) PRIMARY KEY,
  razao_social varchar(100) NOT NULL,
  nome_fantasia varchar(60),
  cgc varchar(20),
  inscricao_estadual varchar(20),
  cidade varchar(60),
  uf varchar(2),
  logotipo bytea
);

-- Session set-up.
CREATE PROCEDURE kravo.set_nls_parameters()
LANGUAGE sql
AS $$
    SELECT set_config('datestyle', 'ISO, DMY', false);
    SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
  $$;

-- The company the session works for; 0 (every company) until one is set.
CREATE PROCEDURE pkg_kravo.set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql
AS $$
  BEGIN
    IF p_codigo_empresa IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kravo_fis.empresa WHERE codigo_empresa = p_codigo_empresa) THEN
      RAISE EXCEPTION 'ORA-20010: Empresa % não cadastrada', p_codigo_empresa;
    END IF;
    PERFORM set_config('kravo.empresa', coalesce(p_codigo_empresa::text, ''), false);
  END $$;

CREATE FUNCTION pkg_kravo.get_empresa()
  RETURNS numeric
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo.empresa', true), '')::numeric, 0) $$;

-- Per-user restrictions: 1 = not allowed. A user without a row has none.
CREATE TABLE kravo.usuario_restricao(
  username varchar(63) PRIMARY KEY,
  no_insert numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
  no_update numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
  no_delete numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

-- Definer rights: the restrictions of every user stay hidden from the others.
CREATE FUNCTION pkg_kravo.get_no_insert()
  RETURNS numeric
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT no_insert FROM kravo.usuario_restricao WHERE username = session_user $$;

CREATE FUNCTION pkg_kravo.get_no_update()
  RETURNS numeric
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT no_update FROM kravo.usuario_restricao WHERE username = session_user $$;

CREATE FUNCTION pkg_kravo.get_no_delete()
  RETURNS numeric
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT no_delete FROM kravo.usuario_restricao WHERE username = session_user $$;

-- Only the digits of a text (document numbers such as the CNPJ).
CREATE FUNCTION kravo.so_numero(p_texto text)
  RETURNS varchar
  LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT regexp_replace(p_texto, '[^0-9]', '', 'g')::varchar $$;

-- Error texts for users. The first pattern (a case-insensitive regular expression) that matches
-- the raw text gives the message; {1}, {2}... in it take the pattern's captured groups.
CREATE TABLE kravo.erro_mensagem(
  ordem numeric PRIMARY KEY,
  padrao varchar(400) NOT NULL,
  mensagem varchar(400) NOT NULL
);

CREATE FUNCTION pkg_erro.mensagem_erro(p_erro text)
  RETURNS varchar
  LANGUAGE plpgsql
  STABLE
  AS $$
  DECLARE
    regra record;
    grupos text[];
    texto text;
  BEGIN
    IF p_erro IS NULL THEN
      RETURN NULL;
    END IF;
    FOR regra IN SELECT padrao, mensagem FROM kravo.erro_mensagem ORDER BY ordem LOOP
      grupos := regexp_match(p_erro, regra.padrao, 'i');
      CONTINUE WHEN grupos IS NULL;
      texto := regra.mensagem;
      FOR i IN 1 .. coalesce(array_length(grupos, 1), 0) LOOP
        texto := replace(texto, '{' || i || '}', coalesce(btrim(grupos[i]), ''));
      END LOOP;
      RETURN texto;
    END LOOP;
    RETURN p_erro;
  END $$;

INSERT INTO kravo.erro_mensagem
  VALUES (10, 'duplicate key value violates unique constraint "([^"]+)"', 'Registro duplicado: já existe um registro com a mesma chave ({1}).'),
(20, 'ORA-00001:[^(]*\(([^)]+)\)', 'Registro duplicado: já existe um registro com a mesma chave ({1}).'),
(30, 'violates foreign key constraint "([^"]+)"[^\n]*\n?.*is still referenced', 'Exclusão não permitida: o registro é usado em outro cadastro ({1}).'),
(40, 'violates foreign key constraint "([^"]+)"', 'Registro relacionado não encontrado ({1}).'),
(50, 'ORA-0(2291|2292):[^(]*\(([^)]+)\)', 'Registro relacionado inexistente ou em uso ({2}).'),
(60, 'null value in column "([^"]+)"', 'O campo {1} deve ser informado.'),
(70, 'ORA-01400:[^(]*\(([^)]+)\)', 'O campo {1} deve ser informado.'),
(80, 'violates check constraint "([^"]+)"', 'Valor não permitido ({1}).'),
(90, '(could not obtain lock|ORA-00054)', 'O registro está sendo alterado por outro usuário. Tente novamente em instantes.'),
(100, '(permission denied|ORA-01031)', 'Usuário sem permissão para esta operação.'),
(110, '(value too long|ORA-12899)', 'Texto maior que o permitido para o campo.'),
(120, 'ORA-20[0-9]{3}: *([^\n]*)', '{1}');

-- Accounting inconsistencies of the posting that failed in this session, reached like the host
-- parameter rows only through the session's view.
CREATE TABLE kravo_fis.inconsistencia_contabil_linha(
  sessao text NOT NULL DEFAULT kravo.sessao_atual(),
  codigo_empresa numeric(4),
  data timestamp(0),
  chave numeric,
  especie varchar(30),
  documento varchar(30),
  descricao_erro varchar(4000)
);

CREATE VIEW kravo_fis.inconsistencia_contabilizacao WITH ( security_barrier
) AS
SELECT
  codigo_empresa,
  data,
  chave,
  especie,
  documento,
  descricao_erro
FROM
  kravo_fis.inconsistencia_contabil_linha
WHERE
  sessao = kravo.sessao_atual(
) WITH CHECK OPTION;

-- Documents waiting for the online accounting posting; one without its account cannot be posted.
CREATE TABLE kravo_fis.documento_contabil(
  id_documento_contabil numeric PRIMARY KEY,
  codigo_empresa numeric(4) NOT NULL REFERENCES kravo_fis.empresa,
  data timestamp(0) NOT NULL,
  especie varchar(30) NOT NULL,
  documento varchar(30) NOT NULL,
  valor numeric(15, 2) NOT NULL,
  conta_contabil varchar(20),
  contabilizado numeric(1) NOT NULL DEFAULT 0
);

CREATE FUNCTION pkg_inconsistencia_contabil.inconsistencias(p_codigo_empresa numeric)
  RETURNS SETOF kravo_fis.documento_contabil
  LANGUAGE sql
  STABLE
  AS $$
    SELECT * FROM kravo_fis.documento_contabil d
     WHERE d.contabilizado = 0 AND d.conta_contabil IS NULL
       AND (coalesce(p_codigo_empresa, 0) = 0 OR d.codigo_empresa = p_codigo_empresa)
  $$;

-- Posts the pending documents of a company; refuses the whole posting with a CTB_ONLINE error
-- when one of them is inconsistent.
CREATE PROCEDURE pkg_inconsistencia_contabil.contabilizar(p_codigo_empresa numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    quantidade integer;
  BEGIN
    SELECT count(*) INTO quantidade FROM pkg_inconsistencia_contabil.inconsistencias(p_codigo_empresa);
    IF quantidade > 0 THEN
      RAISE EXCEPTION 'ORA-20500: CTB_ONLINE - Contabilização online recusada: % documento(s) sem conta contábil', quantidade;
    END IF;
    UPDATE kravo_fis.documento_contabil SET contabilizado = 1
     WHERE contabilizado = 0 AND (coalesce(p_codigo_empresa, 0) = 0 OR codigo_empresa = p_codigo_empresa);
  END $$;

CREATE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE sql
AS $$
    DELETE FROM kravo_fis.inconsistencia_contabilizacao;
    INSERT INTO kravo_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, id_documento_contabil, especie, documento,
           'Documento ' || documento || ' de ' || especie || ' sem conta contábil para o valor ' || valor
      FROM pkg_inconsistencia_contabil.inconsistencias(pkg_kravo.get_empresa());
  $$;

CREATE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql
AS $$ DELETE FROM kravo_fis.inconsistencia_contabilizacao $$;

-- The role the module enables on its own connections. Its password is a deployment setting:
-- the loader passes it as the psql variable kravo_user_password, and only its hash is kept.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kravo_user') THEN
    CREATE ROLE kravo_user NOLOGIN;
  END IF;
END $$;

\if :{?kravo_user_password}
SELECT
  oracompat.protect_role('kravo_user', :'kravo_user_password') AS kravo_user_protected \gset

\endif
-- The owner of the integration catalogue's package. Jobs made through the package belong to it and
-- run in sessions logged in as it, which the job queue's scheduler opens without a password; it
-- has the rights of KRAVO_USER and no more.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kravo_mat') THEN
    CREATE ROLE kravo_mat LOGIN;
  END IF;
END $$;

GRANT kravo_user TO kravo_mat;

COMMIT;
