-- A job's interval, an Oracle date expression of SYSDATE and numbers, evaluated without running
-- anything of its text.
BEGIN;

-- Evaluates an interval such as "(sysdate + (1/24/60) *2.5)" for the time p_agora. Only SYSDATE,
-- numbers, arithmetic and parentheses are accepted; numbers are decimal, as on Oracle, so that
-- 1/24/60 is a minute and not zero. An interval that cannot be computed (a date out of range,
-- beyond Oracle's last date included) raises ORA-23420.
CREATE OR REPLACE FUNCTION dbms_job.proxima_data(p_interval text, p_agora timestamp)
  RETURNS timestamp
  LANGUAGE plpgsql
  SET search_path = oracompat, oracle, pg_catalog, pg_temp
  AS $$
  DECLARE
    expressao text;
    proxima timestamp;
  BEGIN
    IF p_interval IS NULL OR p_interval !~* '^([[:space:]0-9.+*/()-]|sysdate)+$' OR p_interval !~* 'sysdate' THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: %', coalesce(p_interval, '(nulo)');
    END IF;
    expressao := regexp_replace(p_interval, '([0-9]+(\.[0-9]+)?|\.[0-9]+)', '(\1::numeric)', 'g');
    expressao := regexp_replace(expressao, 'sysdate', '$1', 'gi');
    BEGIN
      EXECUTE 'SELECT (' || expressao || ')::timestamp' INTO proxima USING p_agora;
    EXCEPTION WHEN OTHERS THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: %', p_interval;
    END;
    IF proxima >= timestamp '10000-01-01' THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: % (a data passa de 31/12/9999)', p_interval;
    END IF;
    RETURN date_trunc('second', proxima);
  END $$;

-- Nobody but the catalogue's owner, who keeps the console's jobs, runs the family's routines.
REVOKE ALL ON ROUTINE dbms_job.proxima_data(text, timestamp WITHOUT time zone) FROM PUBLIC;

GRANT EXECUTE ON ROUTINE dbms_job.proxima_data(text, timestamp WITHOUT time zone) TO kravo_mat;

COMMIT;
