SELECT
  'oracompat.set_role(text, text)'::regprocedure,
  'oracompat.role_password'::regclass;
