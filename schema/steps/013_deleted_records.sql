-- Records deleted before a deletion marked their registration deleted
-- (960_record_triggers.sql): the registration stayed, its data row went.
-- Such a record is now what a deletion leaves: its registration marked
-- deleted, no link naming it, and no row in ZQ_RECORD_EXISTS, so that
-- nobody links to it again. Registrations of tables whose rows do not name
-- their record (no REG_ID) and those marked deleted already (a retired
-- user, kept by name) are left as they are.
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE TID NUMERIC(18,0);
  DECLARE VARIABLE Q VARCHAR(130);
  DECLARE VARIABLE GONE VARCHAR(400);
BEGIN
  FOR SELECT a.ID, '"' || REPLACE(TRIM(a.NAME), '"', '""') || '"' FROM ATABLE a
      JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
      JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0
        AND TRIM(a.NAME) NOT IN ('REGISTRATION', 'OBJECT_RELATION2')
      ORDER BY a.ID INTO :TID, :Q DO
  BEGIN
    GONE = 'r.OID = ' || CAST(TID AS VARCHAR(20)) || ' AND BIN_AND(COALESCE(r."TYPE", 0), 3) = 0'
      || ' AND NOT EXISTS (SELECT 1 FROM ' || Q || ' t WHERE t.REG_ID = r.ID)';
    EXECUTE STATEMENT 'DELETE FROM OBJECT_RELATION2 l WHERE EXISTS (SELECT 1 FROM REGISTRATION r WHERE '
      || '(r.ID = l.LINK_REG_ID OR r.ID = l.REG_ID) AND ' || GONE || ')';
    EXECUTE STATEMENT 'DELETE FROM ZQ_RECORD_EXISTS e WHERE EXISTS (SELECT 1 FROM REGISTRATION r WHERE r.ID = e.ID AND '
      || GONE || ')';
    EXECUTE STATEMENT 'UPDATE REGISTRATION r SET r."TYPE" = BIN_OR(COALESCE(r."TYPE", 0), 1) WHERE ' || GONE;
  END
END^
SET TERM ; ^
