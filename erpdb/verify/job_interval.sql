SELECT
  1 /(dbms_job.proxima_data('sysdate + 1', timestamp '2027-01-01') = timestamp '2027-01-02')::integer;
