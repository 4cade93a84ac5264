BEGIN;

DROP FUNCTION oracompat.timestamp_plus_days(timestamp, numeric), oracompat.timestamp_minus_days(timestamp, numeric), oracompat.timestamp_plus_whole_days(timestamp, integer), oracompat.timestamp_minus_whole_days(timestamp, integer), oracompat.numeric_eq_text(numeric, varchar), oracompat.decode(numeric, integer, numeric, numeric), oracompat.to_char(text) CASCADE;

COMMIT;
