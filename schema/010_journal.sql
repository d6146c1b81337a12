-- The journal the clients refresh their caches from.
--
-- JCOUNT holds one change counter per table and connection: a writer only
-- ever touches its own connection's row, so concurrent writers of one table
-- never update the same row and never meet an update conflict. JTABLE sums
-- them: its CHANGE_ID moves with every committed insert or update and only
-- once the writing transaction commits.
CREATE TABLE JCOUNT (
  ATABLE_ID NUMERIC(18,0) NOT NULL,
  CONN_ID   NUMERIC(18,0) NOT NULL,
  CNT       NUMERIC(18,0) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_JCOUNT PRIMARY KEY (ATABLE_ID, CONN_ID)
);

CREATE VIEW JTABLE (ATABLE_ID, CHANGE_ID) AS
  SELECT ATABLE_ID, CAST(SUM(CNT) AS NUMERIC(18,0)) FROM JCOUNT GROUP BY ATABLE_ID;

-- One row per deleted row of a journalled table; ID grows with every deletion.
CREATE SEQUENCE JDELETE_ID;

CREATE TABLE JDELETE (
  ID              NUMERIC(18,0) NOT NULL,
  DELETE_ID       NUMERIC(18,0) NOT NULL,
  DELETE_TABLE_ID NUMERIC(18,0) NOT NULL,
  DELETE_TIME     TIMESTAMP,
  CONSTRAINT PK_JDELETE PRIMARY KEY (ID)
);
-- Firebird answers MAX(ID) from a descending index only.
CREATE DESCENDING INDEX JDELETE_ID_DESC ON JDELETE (ID);

-- Maintenance, run by the database owner (or SYSDBA, or with the RDB$ADMIN
-- role), who alone sees every attachment: the counter rows of connections
-- that are gone are folded into each table's base row (CONN_ID 0), leaving
-- every CHANGE_ID as it was, and deletions older than the oldest attachment
-- (with a day's margin) are dropped, since no client can still need them.
-- FOLDED and PRUNED say how many rows went.
CREATE EXCEPTION ZQ_NOT_ALLOWED 'not allowed';

SET TERM ^ ;
CREATE PROCEDURE JOURNAL_FOLD
RETURNS (FOLDED INTEGER, PRUNED INTEGER)
AS
DECLARE VARIABLE T NUMERIC(18,0);
DECLARE VARIABLE C NUMERIC(18,0);
DECLARE VARIABLE N NUMERIC(18,0);
DECLARE VARIABLE OLDEST TIMESTAMP;
BEGIN
  IF (CURRENT_USER IS DISTINCT FROM 'SYSDBA' AND CURRENT_ROLE IS DISTINCT FROM 'RDB$ADMIN'
      AND CURRENT_USER IS DISTINCT FROM (SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS
                                         WHERE RDB$RELATION_NAME = 'JCOUNT')) THEN
    EXCEPTION ZQ_NOT_ALLOWED 'JOURNAL_FOLD: only the database owner may fold the journal';
  FOLDED = 0;
  FOR SELECT j.ATABLE_ID, j.CONN_ID, j.CNT FROM JCOUNT j
      WHERE j.CONN_ID <> 0 AND j.CONN_ID <> CURRENT_CONNECTION
        AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS a WHERE a.MON$ATTACHMENT_ID = j.CONN_ID)
      INTO :T, :C, :N DO
  BEGIN
    DELETE FROM JCOUNT WHERE ATABLE_ID = :T AND CONN_ID = :C;
    UPDATE JCOUNT SET CNT = CNT + :N WHERE ATABLE_ID = :T AND CONN_ID = 0;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO JCOUNT (ATABLE_ID, CONN_ID, CNT) VALUES (:T, 0, :N);
    FOLDED = FOLDED + 1;
  END
  SELECT MIN(MON$TIMESTAMP) FROM MON$ATTACHMENTS INTO :OLDEST;
  DELETE FROM JDELETE WHERE DELETE_TIME < :OLDEST - 1;
  PRUNED = ROW_COUNT;
  SUSPEND;
END^
SET TERM ; ^
GRANT USAGE ON EXCEPTION ZQ_NOT_ALLOWED TO PROCEDURE JOURNAL_FOLD;
