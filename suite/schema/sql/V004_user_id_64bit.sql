-- A role's id is an unsigned 32-bit oid: above 2^31 it does not fit an INTEGER, so the user id is
-- a BIGINT.
--@postgres
DROP VIEW ALL_USERS;
CREATE VIEW ALL_USERS AS
    SELECT CAST(UPPER(rolname) AS VARCHAR(128)) AS USERNAME, CAST(oid AS BIGINT) AS USER_ID
      FROM pg_roles WHERE rolcanlogin;
GRANT SELECT ON ALL_USERS TO NORIX_USER;
--@all
