-- Runs on new and existing databases (zqCreateDb --upgrade).
--
-- Nothing is granted to PUBLIC: a login reaches an object of this database
-- only through the grants the permission statements give the logins the
-- program makes (modules/edition/PermissionScripts.cpp). Databases made
-- before lose what older scripts granted to PUBLIC and to the text searches
-- (which now read with their caller's rights), and every login holding a
-- user's grants gets what it used through PUBLIC, SCHEMA_STEP, which the
-- program reads when it connects, ZQ_OWN_WRITE, which tells it what its
-- own connection wrote of a record, and NEXTRECORD, which numbers its new
-- records.
--
-- What is taken back goes with GRANTED BY whoever granted it: the
-- administrator made the older grants and SYSDBA may run an upgrade, and a
-- plain REVOKE by anyone but the grantor fails ("SYSDBA is not grantor of
-- ..."), which would stop the upgrade half-way. Only grants that are there
-- are taken back, so the script runs again without harm.

SET TERM ^ ;
-- The grants older scripts gave: the journal, the connection's record list
-- and the text searches to PUBLIC; the text searches' own reads (they read
-- with their caller's rights now); and what older versions of the record
-- routines read or called themselves.
EXECUTE BLOCK
AS
  DECLARE VARIABLE PRIVILEGE_ CHAR(1);
  DECLARE VARIABLE OBJECT_ VARCHAR(63);
  DECLARE VARIABLE OBJECT_TYPE SMALLINT;
  DECLARE VARIABLE GRANTEE VARCHAR(63);
  DECLARE VARIABLE GRANTEE_TYPE SMALLINT;
  DECLARE VARIABLE GRANTOR VARCHAR(63);
BEGIN
  FOR SELECT DISTINCT p.RDB$PRIVILEGE, TRIM(p.RDB$RELATION_NAME), p.RDB$OBJECT_TYPE, TRIM(p.RDB$USER), p.RDB$USER_TYPE,
             TRIM(p.RDB$GRANTOR)
      FROM RDB$USER_PRIVILEGES p
      JOIN (SELECT 'X' AS P, 'JOURNAL_FOLD' AS O, 'PUBLIC' AS U FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'JCOUNT', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'JSTATE', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'JTABLE', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'JDELETE', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'CONNTMP', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'I', 'CONNTMP', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'D', 'CONNTMP', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'X', 'FOLDLATIN', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'X', 'STRINGLIKE', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'X', 'STRING2LIKE', 'PUBLIC' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'STRING', 'STRINGLIKE' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'STRING_LOCAL', 'STRINGLIKE' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'STRING2', 'STRING2LIKE' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'STRING_LOCAL2', 'STRING2LIKE' FROM RDB$DATABASE
            UNION ALL SELECT 'G', 'GLOBAL', 'ZQ_NEW_REGISTRATION' FROM RDB$DATABASE
            UNION ALL SELECT 'X', 'ZQ_WRITER', 'ZQR_63_BIUD' FROM RDB$DATABASE
            UNION ALL SELECT 'G', 'ZQ_RECORD_CHANGED', 'ZQR_63_BIUD' FROM RDB$DATABASE
            UNION ALL SELECT 'G', 'ZQ_RECORD_RIGHTS', 'ZQ_WRITER' FROM RDB$DATABASE
            UNION ALL SELECT 'S', 'ZQ_GIVEN_NUMBER', 'ZQ_NEW_REGISTRATION' FROM RDB$DATABASE) t
        ON p.RDB$PRIVILEGE = t.P AND p.RDB$RELATION_NAME = t.O AND p.RDB$USER = t.U
      INTO :PRIVILEGE_, :OBJECT_, :OBJECT_TYPE, :GRANTEE, :GRANTEE_TYPE, :GRANTOR DO
    EXECUTE STATEMENT 'REVOKE ' || DECODE(PRIVILEGE_, 'S', 'SELECT', 'I', 'INSERT', 'D', 'DELETE', 'X', 'EXECUTE', 'USAGE')
      || ' ON ' || DECODE(OBJECT_TYPE, 5, 'PROCEDURE ', 7, 'EXCEPTION ', 14, 'SEQUENCE ', 15, 'FUNCTION ', '')
      || '"' || OBJECT_ || '" FROM '
      || IIF(GRANTEE_TYPE = 8 AND GRANTEE = 'PUBLIC', 'PUBLIC',
             DECODE(GRANTEE_TYPE, 2, 'TRIGGER ', 5, 'PROCEDURE ', 15, 'FUNCTION ', 'USER ') || '"' || GRANTEE || '"')
      || ' GRANTED BY "' || REPLACE(GRANTOR, '"', '""') || '"';
END^

EXECUTE BLOCK
AS
  DECLARE VARIABLE LOGIN VARCHAR(63);
  DECLARE VARIABLE Q VARCHAR(130);
BEGIN
  -- The logins that hold a user's grants on the records.
  FOR SELECT DISTINCT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES
      WHERE RDB$RELATION_NAME = 'REGISTRATION' AND RDB$PRIVILEGE = 'U' AND RDB$USER_TYPE = 8
        AND RDB$USER NOT IN ('SYSDBA', 'PUBLIC')
        AND RDB$USER <> (SELECT RDB$OWNER_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REGISTRATION')
      INTO :LOGIN DO
  BEGIN
    Q = '"' || REPLACE(LOGIN, '"', '""') || '"';
    EXECUTE STATEMENT 'GRANT SELECT ON JTABLE TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT ON JCOUNT TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT ON JSTATE TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT ON JDELETE TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT, INSERT, DELETE ON CONNTMP TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT ON ZQ_OWN_WRITE TO ' || Q;
    EXECUTE STATEMENT 'GRANT SELECT ON SCHEMA_STEP TO ' || Q;
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE JOURNAL_FOLD TO ' || Q;
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE NEXTRECORD TO ' || Q;
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION FOLDLATIN TO ' || Q;
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION STRINGLIKE TO ' || Q;
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION STRING2LIKE TO ' || Q;
  END
END^
SET TERM ; ^
