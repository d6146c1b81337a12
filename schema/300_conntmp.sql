-- The connection-local list of record IDs that URELTMPFILL fills and the
-- record searches join. Each connection sees only its own rows.
CREATE GLOBAL TEMPORARY TABLE CONNTMP (
  ID NUMERIC(18,0) NOT NULL
) ON COMMIT PRESERVE ROWS;
CREATE INDEX CONNTMP_ID ON CONNTMP (ID);
