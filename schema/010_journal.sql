-- The journal the clients refresh their caches from.
--
-- JCOUNT holds one change counter per table and writing transaction
-- (TRANS_ID, the writer's CURRENT_TRANSACTION) with FIRST_TIME, the oldest
-- UPDATE_TIME that transaction wrote into the table. Only its own
-- transaction ever writes a row, so concurrent writers never update the same
-- row and never meet an update conflict; the row becomes visible with the
-- transaction's commit, however long after its writes that comes. JTABLE
-- sums the counters: its CHANGE_ID moves with every committed insert or
-- update. Rows of finished transactions are folded into each table's base
-- row (TRANS_ID 0) by JOURNAL_FOLD.
CREATE TABLE JCOUNT (
  ATABLE_ID  NUMERIC(18,0) NOT NULL,
  TRANS_ID   NUMERIC(18,0) DEFAULT CURRENT_TRANSACTION NOT NULL,
  CNT        NUMERIC(18,0) DEFAULT 0 NOT NULL,
  FIRST_TIME TIMESTAMP,
  CONSTRAINT PK_JCOUNT PRIMARY KEY (ATABLE_ID, TRANS_ID)
);
CREATE INDEX JCOUNT_TRANS ON JCOUNT (TRANS_ID);

CREATE VIEW JTABLE (ATABLE_ID, CHANGE_ID) AS
  SELECT ATABLE_ID, CAST(SUM(CNT) AS NUMERIC(18,0)) FROM JCOUNT GROUP BY ATABLE_ID;

-- One row per deleted row of a journalled table; ID grows with every
-- deletion, TRANS_ID is the deleting transaction.
CREATE SEQUENCE JDELETE_ID;

CREATE TABLE JDELETE (
  ID              NUMERIC(18,0) NOT NULL,
  DELETE_ID       NUMERIC(18,0) NOT NULL,
  DELETE_TABLE_ID NUMERIC(18,0) NOT NULL,
  DELETE_TIME     TIMESTAMP,
  TRANS_ID        NUMERIC(18,0) DEFAULT CURRENT_TRANSACTION NOT NULL,
  CONSTRAINT PK_JDELETE PRIMARY KEY (ID)
);
-- Firebird answers MAX(ID) from a descending index only.
CREATE DESCENDING INDEX JDELETE_ID_DESC ON JDELETE (ID);
CREATE INDEX JDELETE_TRANS ON JDELETE (TRANS_ID);

-- PRUNED_BELOW: the journal rows of transactions numbered below it are gone
-- (folded or pruned). A reader whose last look at the journal started below
-- it may have missed some and reads its tables whole again.
CREATE TABLE JSTATE (
  ID           SMALLINT NOT NULL PRIMARY KEY,
  PRUNED_BELOW NUMERIC(18,0) DEFAULT 0 NOT NULL
);
INSERT INTO JSTATE (ID, PRUNED_BELOW) VALUES (1, 0);

-- Keeps the journal small; any client may run it, and every client's
-- watchdog does now and then. It folds the counter rows of transactions
-- numbered below UPTO into each table's base row (every CHANGE_ID keeps its
-- value) and drops their JDELETE rows. UPTO is never taken above the oldest
-- transaction still active, so no row a running transaction may yet commit
-- is touched; clients pass a number they saw a while ago, so that other
-- clients' readers have long read those rows. FOLDED and PRUNED say how many
-- rows went (0 when another client folds at the same moment). The logins the
-- program makes are granted it (and reading the journal) by the permission
-- statements (modules/edition/PermissionScripts.cpp), nobody else.
SET TERM ^ ;
CREATE PROCEDURE JOURNAL_FOLD (UPTO NUMERIC(18,0))
RETURNS (FOLDED INTEGER, PRUNED INTEGER)
AS
DECLARE VARIABLE OAT NUMERIC(18,0);
DECLARE VARIABLE T NUMERIC(18,0);
DECLARE VARIABLE N NUMERIC(18,0);
DECLARE VARIABLE K INTEGER;
BEGIN
  FOLDED = 0;
  PRUNED = 0;
  SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE INTO :OAT;
  IF (UPTO IS NULL OR UPTO > OAT) THEN
    UPTO = OAT;
  IF (UPTO > (SELECT PRUNED_BELOW FROM JSTATE WHERE ID = 1)) THEN
  BEGIN
    -- The mark moves first: a second folder waits for this one and leaves.
    UPDATE JSTATE SET PRUNED_BELOW = :UPTO WHERE ID = 1 AND PRUNED_BELOW < :UPTO;
    IF (ROW_COUNT > 0) THEN
    BEGIN
      FOR SELECT ATABLE_ID, SUM(CNT), COUNT(*) FROM JCOUNT
          WHERE TRANS_ID > 0 AND TRANS_ID < :UPTO GROUP BY ATABLE_ID
          INTO :T, :N, :K DO
      BEGIN
        UPDATE JCOUNT SET CNT = CNT + :N WHERE ATABLE_ID = :T AND TRANS_ID = 0;
        IF (ROW_COUNT = 0) THEN
          INSERT INTO JCOUNT (ATABLE_ID, TRANS_ID, CNT) VALUES (:T, 0, :N);
        FOLDED = FOLDED + K;
      END
      DELETE FROM JCOUNT WHERE TRANS_ID > 0 AND TRANS_ID < :UPTO;
      DELETE FROM JDELETE WHERE TRANS_ID < :UPTO;
      PRUNED = ROW_COUNT;
    END
    WHEN GDSCODE update_conflict, GDSCODE lock_conflict, GDSCODE lock_timeout, GDSCODE deadlock DO
    BEGIN
      FOLDED = 0;
      PRUNED = 0;
    END
  END
  SUSPEND;
END^
SET TERM ; ^
GRANT SELECT, INSERT, UPDATE, DELETE ON JCOUNT TO PROCEDURE JOURNAL_FOLD;
GRANT SELECT, DELETE ON JDELETE TO PROCEDURE JOURNAL_FOLD;
GRANT SELECT, UPDATE ON JSTATE TO PROCEDURE JOURNAL_FOLD;
