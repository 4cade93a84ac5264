BEGIN;

-- Oracle arithmetic and overloads that the module's statements need beyond orafce.
-- A date plus or minus a number of days (fractions are times of day). SYSDATE is a timestamp here.
CREATE FUNCTION oracompat.timestamp_plus_days(t timestamp, days numeric)
  RETURNS timestamp
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t + make_interval(secs => (days * 86400)::double precision) $$;

CREATE FUNCTION oracompat.timestamp_minus_days(t timestamp, days numeric)
  RETURNS timestamp
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t - make_interval(secs => (days * 86400)::double precision) $$;

CREATE OPERATOR oracompat.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = oracompat.timestamp_plus_days);
CREATE OPERATOR oracompat.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = oracompat.timestamp_minus_days);
-- Exact operators for whole days, so that "SYSDATE - 1" needs no choice between candidates.
CREATE FUNCTION oracompat.timestamp_plus_whole_days(t timestamp, days integer)
  RETURNS timestamp
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t + make_interval(days => days) $$;

CREATE FUNCTION oracompat.timestamp_minus_whole_days(t timestamp, days integer)
  RETURNS timestamp
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t - make_interval(days => days) $$;

CREATE OPERATOR oracompat.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = oracompat.timestamp_plus_whole_days);
CREATE OPERATOR oracompat.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = oracompat.timestamp_minus_whole_days);
-- Oracle compares a number with a text by reading the text as a number.
CREATE FUNCTION oracompat.numeric_eq_text(a numeric, b varchar)
  RETURNS boolean
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT a = b::numeric $$;

CREATE OPERATOR oracompat.= (LEFTARG = numeric, RIGHTARG = varchar, FUNCTION = oracompat.numeric_eq_text);
-- DECODE(number, 0, number, number): orafce's decode wants one type for the first two arguments.
CREATE FUNCTION oracompat.decode (expr numeric, search integer, result numeric, otherwise numeric)
  RETURNS numeric
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN expr = search THEN result ELSE otherwise END $$;

-- TO_CHAR of a CLOB is its text.
CREATE FUNCTION oracompat.to_char (a text)
  RETURNS varchar
  LANGUAGE sql
  IMMUTABLE PARALLEL SAFE
  AS $$ SELECT a::varchar $$;

COMMIT;
