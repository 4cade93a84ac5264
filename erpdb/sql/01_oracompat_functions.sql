-- Oracle arithmetic and overloads that the module's statements need beyond orafce.

-- A date plus or minus a number of days (fractions are times of day). SYSDATE is a timestamp here.
CREATE FUNCTION oracompat.timestamp_plus_days(t timestamp, days numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t + make_interval(secs => (days * 86400)::double precision) $$;
CREATE FUNCTION oracompat.timestamp_minus_days(t timestamp, days numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT t - make_interval(secs => (days * 86400)::double precision) $$;
CREATE OPERATOR oracompat.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = oracompat.timestamp_plus_days);
CREATE OPERATOR oracompat.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = oracompat.timestamp_minus_days);
