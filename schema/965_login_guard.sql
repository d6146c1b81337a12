-- Runs on new and existing databases (zqCreateDb --upgrade).
--
-- The database administrator's login (AOPTION DBADMIN) is not dropped
-- through this database: he would lock himself and everybody he administers
-- out. The program refuses it first with its own text; this keeps the same
-- from plain SQL (DROP USER on an attachment to this database). The server's
-- own account SYSDBA may still drop it (as it may through any other database
-- of the server, or with the server's own tools, which no database can guard).
SET TERM ^ ;

CREATE OR ALTER EXCEPTION ZQ_ADMIN_LOGIN 'The login of the database administrator cannot be removed.'^

CREATE OR ALTER TRIGGER ZQ_KEEP_ADMIN_LOGIN BEFORE DROP USER
AS
BEGIN
  IF (CURRENT_USER <> 'SYSDBA' AND EXISTS (SELECT 1 FROM AOPTION WHERE NAME = 'DBADMIN'
                AND UPPER(TRIM("VALUE")) = RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME'))) THEN
    EXCEPTION ZQ_ADMIN_LOGIN;
END^

SET TERM ; ^
