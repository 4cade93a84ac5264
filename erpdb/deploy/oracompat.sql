BEGIN;

-- Oracle behaviour the module relies on, provided on the server.
-- orafce brings the Oracle functions (schema oracle); schema oracompat fills the gaps and is searched
-- first, so its operators shadow the built-in ones of the same argument types.
CREATE EXTENSION IF NOT EXISTS orafce;

CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA public;

-- What the module does not use of orafce is closed to PUBLIC: alerts, pipes, server files and
-- dynamic SQL. Some of it runs with the rights of the extension's owner, a superuser.
REVOKE ALL ON SCHEMA dbms_alert, dbms_pipe, utl_file, dbms_sql FROM PUBLIC;

REVOKE ALL ON ALL ROUTINES IN SCHEMA dbms_alert, dbms_pipe, utl_file, dbms_sql FROM PUBLIC;

CREATE SCHEMA IF NOT EXISTS oracompat;

GRANT USAGE ON SCHEMA oracompat TO PUBLIC;

DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = oracompat, oracle, pg_catalog, public',
                 current_database());
END $$;

-- Oracle's || treats NULL as the empty string.
CREATE OR REPLACE FUNCTION oracompat.concat_text(a text, b text)
  RETURNS text
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.textcat(coalesce(a, ''), coalesce(b, '')) $$;

CREATE OR REPLACE FUNCTION oracompat.concat_text_any(a text, b anynonarray)
  RETURNS text
  LANGUAGE sql
  STABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.textcat(coalesce(a, ''), coalesce(b::text, '')) $$;

CREATE OR REPLACE FUNCTION oracompat.concat_any_text(a anynonarray, b text)
  RETURNS text
  LANGUAGE sql
  STABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.textcat(coalesce(a::text, ''), coalesce(b, '')) $$;

CREATE OPERATOR oracompat.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = oracompat.concat_text);
CREATE OPERATOR oracompat.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = oracompat.concat_text_any);
CREATE OPERATOR oracompat.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = oracompat.concat_any_text);
-- SET ROLE r IDENTIFIED BY p: PostgreSQL roles carry no password of their own, so the password of a
-- protected role is kept here as a salted hash and checked before the role is set.
CREATE TABLE IF NOT EXISTS oracompat.role_password(
  role_name name PRIMARY KEY,
  password_hash text NOT NULL
);

REVOKE ALL ON oracompat.role_password FROM PUBLIC;

CREATE OR REPLACE FUNCTION oracompat.protect_role(p_role text, p_password text)
  RETURNS void
  LANGUAGE sql
  AS $$
    INSERT INTO oracompat.role_password VALUES (lower(p_role), crypt(p_password, gen_salt('bf')))
    ON CONFLICT (role_name) DO UPDATE SET password_hash = excluded.password_hash
  $$;

REVOKE ALL ON FUNCTION oracompat.protect_role(text, text) FROM PUBLIC;

-- Only members of a role may check its password: anyone else would get an oracle for guessing it.
-- The hash's cost is then the only brake on a member's guesses.
CREATE OR REPLACE FUNCTION oracompat.role_password_valid(p_role text, p_password text)
  RETURNS boolean
  LANGUAGE plpgsql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = lower(p_role))
       OR NOT pg_has_role(session_user, lower(p_role), 'MEMBER') THEN
      RAISE EXCEPTION 'ORA-01924: a role % não foi concedida a %', upper(p_role), session_user
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN coalesce((SELECT password_hash = public.crypt(coalesce(p_password, ''), password_hash)
                       FROM oracompat.role_password WHERE role_name = lower(p_role)), false);
  END $$;

CREATE OR REPLACE FUNCTION oracompat.set_role(p_role text, p_password text)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
  BEGIN
    IF NOT oracompat.role_password_valid(p_role, p_password) THEN
      RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para a role %', upper(p_role)
        USING ERRCODE = '28P01';
    END IF;
    PERFORM pg_catalog.set_config('role', lower(p_role), false);
  END $$;

-- CLOB columns are declared with this domain, so that clients can tell a memo from a plain text.
CREATE DOMAIN oracompat.clob AS text;

COMMIT;
