\ir ../../deploy/check_server.sql
