-- Objects the platform tests run their statements against.
CREATE SCHEMA platform_test;

CREATE TABLE platform_test.sample(
  id numeric PRIMARY KEY,
  name varchar(40),
  amount numeric,
  created timestamp(0),
  notes oracompat.clob,
  photo bytea,
  small int2,
  counter int4,
  flag bool
);

INSERT INTO platform_test.sample
  VALUES (1, 'Boi gordo', 1234.5, '2026-03-01 08:30:00', 'primeira linha', '\x00ff10', 1, 100, TRUE),
(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
(3, 'Novilha', -0.25, '1999-12-31 23:59:59', repeat('x', 5000), '\x', 3, -7, FALSE),
(4, 'boi magro', 10, '2026-03-02 00:00:00', NULL, NULL, 4, 40, TRUE);

CREATE TABLE platform_test.lot(
  id numeric PRIMARY KEY,
  description varchar(40) NOT NULL
);

CREATE TABLE platform_test.weighing(
  id numeric PRIMARY KEY,
  lot_id numeric,
  weight numeric
);

INSERT INTO platform_test.lot
  VALUES (1, 'lote um'),
(2, 'lote dois'),
(3, 'lote três');

INSERT INTO platform_test.weighing
  VALUES (10, 1, 250.5),
(11, 1, 260),
(12, 2, 300);

CREATE TABLE platform_test.call_log(
  seq serial PRIMARY KEY,
  what varchar(100),
  amount numeric,
  at_time timestamp(0)
);

-- A package is a schema of its own name.
CREATE SCHEMA pkg_platform_test;

CREATE PROCEDURE pkg_platform_test.record_call(p_what varchar, p_amount numeric, p_at timestamp)
LANGUAGE sql
AS $$ INSERT INTO platform_test.call_log (what, amount, at_time) VALUES (p_what, p_amount, p_at) $$;

CREATE PROCEDURE pkg_platform_test.record_nothing()
LANGUAGE sql
AS $$ INSERT INTO platform_test.call_log (what) VALUES ('nothing') $$;

CREATE FUNCTION pkg_platform_test.call_count()
  RETURNS numeric
  LANGUAGE sql
  AS $$ SELECT count(*)::numeric FROM platform_test.call_log $$;

CREATE FUNCTION pkg_platform_test.twice(p numeric)
  RETURNS numeric
  LANGUAGE sql
  AS $$ SELECT p * 2 $$;

CREATE PROCEDURE platform_test.touch()
LANGUAGE sql
AS $$ INSERT INTO platform_test.call_log (what) VALUES ('touch') $$;

-- A role protected by a password, enabled with SET ROLE ... IDENTIFIED BY.
CREATE ROLE platform_test_role NOLOGIN;

SELECT
  oracompat.protect_role('platform_test_role', 'S3CRETROLEPASSWORD');

GRANT platform_test_role TO postgres;
