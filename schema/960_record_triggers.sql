-- Runs on new and existing databases (zqCreateDb --upgrade).
--
-- What the database keeps of a record whatever the client writing it:
--   * REGISTRATION.DATA_CHANGE, the record's "Last changed": the server's
--     time of the latest insert, update or delete of any row that carries the
--     record's rID in REG_ID (its own data row, its texts, its items, the
--     links starting from it), set in the writing transaction. It only ever
--     grows (by at least a millisecond per write, also when the clock steps
--     back), so it serves as the record's version. A registration inserted
--     without one takes its creation time. Writers cannot set it: a value
--     written to an existing registration is ignored, except on a row that
--     has none yet.
-- Every statement below creates or alters, so the script runs again on an
-- existing database and brings its triggers up to date.

SET TERM ^ ;

-- Stamps DATA_CHANGE of the record RID (nothing for 0 or NULL, or for a
-- registration that does not exist). The context variable tells the
-- registration's trigger that this is the server's own stamp. CHECKED is
-- kept for the write's rights.
CREATE OR ALTER PROCEDURE ZQ_DATA_CHANGED (RID NUMERIC(18,0), CHECKED SMALLINT)
AS
BEGIN
  IF (RID IS NOT NULL AND RID <> 0) THEN
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP', '1');
    UPDATE REGISTRATION SET DATA_CHANGE = NULL WHERE ID = :RID;
    RDB$SET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP', NULL);
    WHEN ANY DO
    BEGIN
      RDB$SET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP', NULL);
      EXCEPTION;
    END
  END
END^

-- After the journal's trigger (position 0), which sets CREATE_TIME.
CREATE OR ALTER TRIGGER ZQR_63_BIUD FOR REGISTRATION
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (INSERTING) THEN
    NEW.DATA_CHANGE = COALESCE(NEW.DATA_CHANGE, NEW.CREATE_TIME, CAST('NOW' AS TIMESTAMP));
  ELSE IF (DELETING) THEN
    EXIT;
  ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP') = '1') THEN
    NEW.DATA_CHANGE = MAXVALUE(CAST('NOW' AS TIMESTAMP),
                               COALESCE(DATEADD(1 MILLISECOND TO OLD.DATA_CHANGE), CAST('NOW' AS TIMESTAMP)));
  ELSE IF (OLD.DATA_CHANGE IS NOT NULL) THEN
    NEW.DATA_CHANGE = OLD.DATA_CHANGE;
END^

-- Every ATABLE table with a numeric REG_ID column but REGISTRATION gets
-- ZQR_<id>_BIUD, which stamps the record of the row it writes (both records
-- when an update moves the row to another one). Records written before
-- these triggers get the latest UPDATE_TIME of their own data row, else the
-- registration's creation time.
EXECUTE BLOCK
AS
  DECLARE VARIABLE TID NUMERIC(18,0);
  DECLARE VARIABLE TNAME VARCHAR(63);
  DECLARE VARIABLE Q VARCHAR(130);
  DECLARE VARIABLE TRG VARCHAR(63);
BEGIN
  FOR SELECT a.ID, TRIM(a.NAME) FROM ATABLE a
      JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
      JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0 AND TRIM(a.NAME) <> 'REGISTRATION'
      ORDER BY a.ID INTO :TID, :TNAME DO
  BEGIN
    Q = '"' || REPLACE(TNAME, '"', '""') || '"';
    TRG = 'ZQR_' || CAST(TID AS VARCHAR(20)) || '_BIUD';
    EXECUTE STATEMENT 'CREATE OR ALTER TRIGGER ' || TRG || ' FOR ' || Q
      || ' ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 10 AS BEGIN'
      || ' IF (DELETING) THEN EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 0);'
      || ' ELSE BEGIN'
      || '   EXECUTE PROCEDURE ZQ_DATA_CHANGED(NEW.REG_ID, 0);'
      || '   IF (UPDATING) THEN IF (OLD.REG_ID IS DISTINCT FROM NEW.REG_ID) THEN'
      || '     EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 0);'
      || ' END'
      || ' END';
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_DATA_CHANGED TO TRIGGER ' || TRG;

    EXECUTE STATEMENT 'UPDATE REGISTRATION r SET r.DATA_CHANGE = (SELECT MAX(t.UPDATE_TIME) FROM ' || Q
      || ' t WHERE t.REG_ID = r.ID) WHERE r.DATA_CHANGE IS NULL AND r.OID = ' || CAST(TID AS VARCHAR(20));
  END
  UPDATE REGISTRATION SET DATA_CHANGE = COALESCE(CREATE_TIME, CAST('NOW' AS TIMESTAMP)) WHERE DATA_CHANGE IS NULL;
END^

SET TERM ; ^

GRANT UPDATE ON REGISTRATION TO PROCEDURE ZQ_DATA_CHANGED;
