-- Who made the version a connection's run of own writes of a record began
-- from, and when (960_record_triggers.sql): a save that finds the record
-- at the end of such a run names that change, another's the form has not
-- seen, not the connection's own write that lies on top of it.
ALTER TABLE ZQ_OWN_WRITE ADD FROM_CHANGE TIMESTAMP;
ALTER TABLE ZQ_OWN_WRITE ADD FROM_LOGIN VARCHAR(63);

-- The numbers the sequence "GLOBAL" gave this connection (NEXTVAL,
-- NEXTRECORD; 400_routines.sql), in runs FIRST_NUMBER to LAST_NUMBER: a
-- user registers a new record only at a number his own connection was
-- given, so nobody takes the number or RID text another's next record
-- needs. A number given in a transaction that was undone is given to no
-- one. No login is granted it; the routines that give numbers write it.
CREATE GLOBAL TEMPORARY TABLE ZQ_GIVEN_NUMBER (
  FIRST_NUMBER NUMERIC(18,0) NOT NULL,
  LAST_NUMBER NUMERIC(18,0) NOT NULL
) ON COMMIT PRESERVE ROWS;
CREATE INDEX ZQ_GIVEN_NUMBER_LAST ON ZQ_GIVEN_NUMBER (LAST_NUMBER);
