-- Runs on new and existing databases (zqCreateDb --upgrade).
-- The generation step: runs after every table script and gives each table
-- listed in ATABLE, from the one template below,
--   * trigger ZQJ_<id>_BIU (before insert or update, position 0: before the
--     record triggers of 960): ID from "GLOBAL" when none is given, noted as
--     given to the connection as NEXTVAL notes its numbers (ZQ_GIVEN: a
--     user's new row has a number given to his connection only, 960),
--     CREATE_TIME on insert and UPDATE_TIME on every write from the server
--     clock (the clock the program reads as "now"); client values are
--     overridden, a new row's UPDATE_TIME is its CREATE_TIME (one reading
--     of the clock) and CREATE_TIME never changes afterwards;
--   * trigger ZQJ_<id>_AIUD (after insert, update or delete): counts the
--     change in this transaction's JCOUNT row, keeping there the oldest
--     UPDATE_TIME the transaction wrote, or writes the JDELETE row;
--   * the standard indexes: UPDATE_TIME (cache reloads) and REG_ID (every
--     record table), unless an index starting with that column exists;
--   * its JCOUNT base row (so JTABLE has a row for every table).
-- Rows already present get their times stamped, and the sequence "GLOBAL" is
-- moved above every ID the tables hold. The step skips what exists already,
-- so running it again after adding a table only adds what is missing.
CREATE OR ALTER EXCEPTION ZQ_SCHEMA 'schema error';

SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE TID NUMERIC(18,0);
  DECLARE VARIABLE TNAME VARCHAR(63);
  DECLARE VARIABLE Q VARCHAR(130);
  DECLARE VARIABLE N VARCHAR(20);
  DECLARE VARIABLE TRG VARCHAR(63);
  DECLARE VARIABLE MAXID NUMERIC(18,0);
  DECLARE VARIABLE TOP NUMERIC(18,0) = 9999;
BEGIN
  FOR SELECT ID, TRIM(NAME) FROM ATABLE ORDER BY ID INTO :TID, :TNAME DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS
                    WHERE RDB$RELATION_NAME = :TNAME AND RDB$VIEW_BLR IS NULL
                      AND RDB$RELATION_TYPE = 0)) THEN
      EXCEPTION ZQ_SCHEMA 'ATABLE row ' || TID || ' names ' || TNAME || ', which is no table of this database';
    IF ((SELECT COUNT(*) FROM RDB$RELATION_FIELDS
         WHERE RDB$RELATION_NAME = :TNAME
           AND RDB$FIELD_NAME IN ('ID', 'CREATE_TIME', 'UPDATE_TIME')) < 3) THEN
      EXCEPTION ZQ_SCHEMA 'table ' || TNAME || ' lacks one of the columns ID, CREATE_TIME, UPDATE_TIME';

    Q = '"' || REPLACE(TNAME, '"', '""') || '"';
    N = CAST(TID AS VARCHAR(20));

    -- Stamp rows written before the triggers existed.
    EXECUTE STATEMENT 'UPDATE ' || Q || ' SET CREATE_TIME = COALESCE(CREATE_TIME, CAST(''NOW'' AS TIMESTAMP)),'
      || ' UPDATE_TIME = COALESCE(UPDATE_TIME, CAST(''NOW'' AS TIMESTAMP))'
      || ' WHERE CREATE_TIME IS NULL OR UPDATE_TIME IS NULL';

    -- Made again on every run, so that an older database gets the body of
    -- today's template too.
    TRG = 'ZQJ_' || N || '_BIU';
    EXECUTE STATEMENT 'CREATE OR ALTER TRIGGER ' || TRG || ' FOR ' || Q
      || ' ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN'
      || ' IF (INSERTING) THEN BEGIN'
      || '   IF (NEW.ID IS NULL) THEN BEGIN NEW.ID = NEXT VALUE FOR "GLOBAL"; EXECUTE PROCEDURE ZQ_GIVEN(NEW.ID); END'
      || '   NEW.CREATE_TIME = CAST(''NOW'' AS TIMESTAMP);'
      || '   NEW.UPDATE_TIME = NEW.CREATE_TIME;'
      || ' END ELSE BEGIN'
      || '   NEW.CREATE_TIME = OLD.CREATE_TIME;'
      || '   NEW.UPDATE_TIME = CAST(''NOW'' AS TIMESTAMP);'
      || ' END'
      || ' END';
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "GLOBAL" TO TRIGGER ' || TRG;
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_GIVEN TO TRIGGER ' || TRG;

    TRG = 'ZQJ_' || N || '_AIUD';
    IF (NOT EXISTS (SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :TRG)) THEN
    BEGIN
      EXECUTE STATEMENT 'CREATE TRIGGER ' || TRG || ' FOR ' || Q
        || ' ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS BEGIN'
        || ' IF (DELETING) THEN'
        || '   INSERT INTO JDELETE (ID, DELETE_ID, DELETE_TABLE_ID, DELETE_TIME, TRANS_ID)'
        || '   VALUES (NEXT VALUE FOR JDELETE_ID, OLD.ID, ' || N || ', CAST(''NOW'' AS TIMESTAMP), CURRENT_TRANSACTION);'
        || ' ELSE BEGIN'
        || '   UPDATE JCOUNT SET CNT = CNT + 1, FIRST_TIME = MINVALUE(COALESCE(FIRST_TIME, NEW.UPDATE_TIME), NEW.UPDATE_TIME)'
        || '     WHERE ATABLE_ID = ' || N || ' AND TRANS_ID = CURRENT_TRANSACTION;'
        || '   IF (ROW_COUNT = 0) THEN'
        || '     INSERT INTO JCOUNT (ATABLE_ID, TRANS_ID, CNT, FIRST_TIME)'
        || '     VALUES (' || N || ', CURRENT_TRANSACTION, 1, NEW.UPDATE_TIME);'
        || ' END'
        || ' END';
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE ON JCOUNT TO TRIGGER ' || TRG;
      EXECUTE STATEMENT 'GRANT INSERT ON JDELETE TO TRIGGER ' || TRG;
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE JDELETE_ID TO TRIGGER ' || TRG;
    END

    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
                    WHERE i.RDB$RELATION_NAME = :TNAME AND s.RDB$FIELD_NAME = 'UPDATE_TIME'
                      AND s.RDB$FIELD_POSITION = 0)) THEN
      EXECUTE STATEMENT 'CREATE INDEX ZQX_' || N || '_UPDATE_TIME ON ' || Q || ' (UPDATE_TIME)';

    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TNAME AND RDB$FIELD_NAME = 'REG_ID')
        AND NOT EXISTS (SELECT 1 FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
                        WHERE i.RDB$RELATION_NAME = :TNAME AND s.RDB$FIELD_NAME = 'REG_ID'
                          AND s.RDB$FIELD_POSITION = 0)) THEN
      EXECUTE STATEMENT 'CREATE INDEX ZQX_' || N || '_REG_ID ON ' || Q || ' (REG_ID)';

    IF (NOT EXISTS (SELECT 1 FROM JCOUNT WHERE ATABLE_ID = :TID AND TRANS_ID = 0)) THEN
      INSERT INTO JCOUNT (ATABLE_ID, TRANS_ID, CNT) VALUES (:TID, 0, 0);

    EXECUTE STATEMENT 'SELECT COALESCE(MAX(ID), 0) FROM ' || Q INTO :MAXID;
    IF (MAXID > TOP) THEN TOP = MAXID;
  END

  IF (GEN_ID("GLOBAL", 0) <= TOP) THEN
    MAXID = GEN_ID("GLOBAL", TOP - GEN_ID("GLOBAL", 0) + 1);
END^
SET TERM ; ^
