-- Runs on new and existing databases (zqCreateDb --upgrade).
--
-- What the database keeps of a record whatever the client writing it.
--
-- "Last changed", REGISTRATION.DATA_CHANGE: the server's time of the latest
-- insert, update or delete of any row that carries the record's rID in
-- REG_ID (its own data row, its texts, its items, the links starting from
-- it), and of the latest change of the registration itself (owner, group,
-- lock and permissions, language, ...), set in the writing transaction.
-- The record's version is DATA_VERSION, a token every such write takes from
-- the sequence ZQ_VERSION (no login may use it): a sequence is not undone
-- with a transaction, so no two writes, and no write after one that was
-- undone, give a record the same version, and along a record's committed
-- history its versions grow. Clients set neither column: a new
-- registration takes its creation time and a first token, and what a
-- client writes into them is replaced.
--
-- The write-rights rule of the program (facade/RecordRights), for every
-- login but the database administrator (AOPTION DBADMIN, and the owner of
-- the schema, which zqCreateDb makes him) and SYSDBA:
--   * a row of a user-space table (ATABLE.TYPE bit 6) is inserted, updated
--     or deleted only with the data right on the record it belongs to
--     (REG_ID): the record is not marked deleted, belongs to this database,
--     is of a user-space table, is unlocked (UMASK bit 0) and the login's
--     user is its owner or in its owner group. Records of the other tables
--     (users, groups, code lists, languages, ...) are the administrator's:
--     their registrations, texts and the links starting from them. A row
--     inserted without a record (REG_ID empty) belongs to none and is left
--     to the grants; one naming a record without registration is refused;
--   * a row that belongs to another row (a text version to its text, a
--     translation to its entry, a product to its opportunity, an occurrence
--     to its recurrent task) belongs to that row's record: REG_ID is taken
--     from it, and a row naming one that does not exist is refused;
--   * a change of a registration's OWNERU, OWNERG, UMASK, OWNER,
--     OWNER_PENDING or TYPE needs the access right: not marked deleted, this
--     database's, owner or owner group (locked or not); a change of its
--     other columns, and its deletion, need the data right. Its kind (TABLE,
--     OID, OTYPE), number (ID) and CREATOR are not changed at all; a new
--     OWNERU is a user that exists and is not marked deleted, a new OWNERG
--     a group that exists;
--   * a number once given to a registration is not used again by a user
--     (ZQ_RECORD_NUMBER holds every one, whatever the timing of a delete
--     and a new insert): a link or row left naming a deleted record never
--     comes to name a record of another kind; and a user's new registration
--     takes only a number the sequence "GLOBAL" gave his own connection
--     (NEXTRECORD, NEXTVAL), never one it gave or will give the others;
--   * so does a user's new row of any of these tables (links included): its
--     ID is a number the sequence gave his own connection (from NEXTVAL, or
--     left empty, which the journal's trigger fills and notes), and no row
--     of his changes its number: nobody takes the number a colleague's next
--     row needs, which would fail that row's insert on the key;
--   * a user's new registration has the RID text (REG_ID) the program
--     derives from its number and this database's (DBID * 10^9 + the
--     number's last nine digits), a text no registration had before
--     (ZQ_RECORD_RID holds every one, the administrator's too); the text of
--     a registration is never changed by a user;
--   * a user's registration goes only when no row and no link names it any
--     more (the program removes them first, in the same transaction);
--   * a new registration is of a user-space table and names it as ATABLE
--     does, of a kind OBJECT_TYPE lists for that table, its CREATOR is the
--     login's user, OWNERU that user or none, and OWNERG none, an existing
--     group of his or his default group for the table (AUSER_OBJECT);
--   * a link (OBJECT_RELATION2) is written only between records that exist
--     and are not marked deleted, of kinds OBJECT_RELATION_ALLOW lists for
--     its REL_INDEX, by a user with the data right on either of its records,
--     and changed or removed likewise; a new or changed link starting from
--     a record outside user space is that record's, so the administrator's;
--   * a login that is no user of this database (AUSER, by name and DBID,
--     his user record not marked deleted) writes none of these.
-- Users, group memberships and the registrations a link draws on are read
-- as committed when the write is made, in read committed, snapshot and
-- table stability alike (ZQ_WHO, ZQ_REGISTRATION_NOW), and hold nothing of
-- another user's; so are the grants of a login, by the server itself. The
-- registration a write stamps meets any change made since a snapshot began.
-- A refusal raises ZQ_RECORD_RIGHTS with the text the program shows for it.
--
-- The stamp of a record is the server's own write of its registration; the
-- registration's trigger knows it by a row of ZQ_STAMPING (steps/001), a
-- temporary table of the writing transaction that no login is granted, so
-- no client can pass off a write of its own as the stamp.
--
-- A save that must not overwrite another user's change names the version
-- it started from: RDB$SET_CONTEXT('USER_SESSION', 'ZQ_EXPECT_<rID>', the
-- DATA_VERSION it read, as text). While that is set, a write of the record
-- finding another version is refused with ZQ_RECORD_CHANGED ("The record
-- was changed by LOGIN at DD.MM.YYYY HH:MM:SS."), in the writing statement,
-- unless this connection's own stored writes took the record from the
-- version expected to the one found (ZQ_OWN_WRITE, which the registration's
-- after trigger keeps and a rollback undoes with the write): the save's
-- own earlier writes, and a page of its window that linked the record.
-- DATA_CHANGE_LOGIN keeps the login of the latest change; the refusal names
-- the change the save has not seen (ZQ_OWN_WRITE keeps who made the version
-- a run of own writes began from, and when).
--
-- A write that waits for another transaction holding the record (at most
-- its lock timeout) gets from the server the same update conflict whether
-- that transaction committed a change meanwhile or is still at work; the
-- database tells the two apart: a change refuses the write as changed
-- (ZQ_RECORD_CHANGED, with who and when) unless a read-committed stamp may
-- write on top of it, unfinished work as held up (ZQ_RECORD_HELD, "The
-- record is in use by another connection's unfinished work. Try again in a
-- moment."). A read-committed stamp tries again after a commit only while
-- half its lock timeout is left, so a write waits about one and a half
-- timeouts at most in all; a save that names its version does not try
-- again: the change it waited for is another's.
--
-- Every statement below creates, alters or adds what is missing, so the
-- script runs again on an existing database and brings its routines and
-- triggers up to date.

CREATE OR ALTER EXCEPTION ZQ_RECORD_RIGHTS 'You may not change this record.';
CREATE OR ALTER EXCEPTION ZQ_RECORD_CHANGED 'The record was changed by another user.';
CREATE OR ALTER EXCEPTION ZQ_RECORD_TAKEN 'The number or RID text was given to another record before.';
CREATE OR ALTER EXCEPTION ZQ_RECORD_HELD 'The record is in use by another connection''s unfinished work. Try again in a moment.';

SET TERM ^ ;

-- Databases made before the columns.
EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'REGISTRATION' AND RDB$FIELD_NAME = 'DATA_CHANGE_LOGIN')) THEN
    EXECUTE STATEMENT 'ALTER TABLE REGISTRATION ADD DATA_CHANGE_LOGIN VARCHAR(63)';
END^

-- Records written before the triggers get the latest UPDATE_TIME of their
-- own data row, else the registration's creation time. This runs before the
-- registration's trigger below is made (which no longer takes a client's
-- value), under the one an older database has, or none.
EXECUTE BLOCK
AS
  DECLARE VARIABLE TID NUMERIC(18,0);
  DECLARE VARIABLE Q VARCHAR(130);
BEGIN
  IF (EXISTS (SELECT 1 FROM REGISTRATION WHERE DATA_CHANGE IS NULL)) THEN
  BEGIN
    FOR SELECT a.ID, '"' || REPLACE(TRIM(a.NAME), '"', '""') || '"' FROM ATABLE a
        JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
        JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
        WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0 AND TRIM(a.NAME) <> 'REGISTRATION'
        ORDER BY a.ID INTO :TID, :Q DO
      EXECUTE STATEMENT 'UPDATE REGISTRATION r SET r.DATA_CHANGE = (SELECT MAX(t.UPDATE_TIME) FROM ' || Q
        || ' t WHERE t.REG_ID = r.ID) WHERE r.DATA_CHANGE IS NULL AND r.OID = ' || CAST(TID AS VARCHAR(20));
    UPDATE REGISTRATION SET DATA_CHANGE = COALESCE(CREATE_TIME, CAST('NOW' AS TIMESTAMP)) WHERE DATA_CHANGE IS NULL;
  END
END^

-- The record RID as the program shows it in messages: its RID text, or the
-- bare number where it has no registration (this transaction sees none).
CREATE OR ALTER FUNCTION ZQ_RECORD_TEXT (RID NUMERIC(18,0))
RETURNS VARCHAR(40)
AS
DECLARE VARIABLE RID_TEXT VARCHAR(40);
BEGIN
  SELECT TRIM(REG_ID) FROM REGISTRATION WHERE ID = :RID INTO :RID_TEXT;
  RETURN COALESCE(NULLIF(RID_TEXT, ''), COALESCE(RID, 0));
END^

-- 1 when the texts A and B differ, trailing blanks and case and all (= and
-- IS DISTINCT FROM take 'X ' for 'X'); two NULLs are the same.
CREATE OR ALTER FUNCTION ZQ_TEXT_DIFFERS (A VARCHAR(255), B VARCHAR(255))
RETURNS SMALLINT
AS
BEGIN
  IF (A IS NULL AND B IS NULL) THEN
    RETURN 0;
  IF (A IS DISTINCT FROM B OR OCTET_LENGTH(A) <> OCTET_LENGTH(B)) THEN
    RETURN 1;
  RETURN 0;
END^

-- Everything the rule reads of users and groups, as this transaction sees
-- the tables: the login's user (USR: -1 for the administrator, AOPTION
-- DBADMIN; 0 for a login that is no user here; USER_REG his user record's
-- registration) and this database's number; for a group GRP, whether the
-- user is in it (MEMBER), whether it is his default group for new records of
-- the table R_OID (DEFAULT_GROUP) and whether it exists (GROUP_EXISTS); for a
-- user OWNER_USER, whether he exists (USER_EXISTS; OWNER_REG his
-- registration). A user marked deleted keeps his row (it names his records)
-- but is no user and exists no more; WITH_REGISTRATION 0 leaves that to the
-- caller, who reads the two registrations himself (ZQ_WHO). ZQ_WHO asks this
-- as committed now.
CREATE OR ALTER PROCEDURE ZQ_WHO_NOW (GRP NUMERIC(18,0), R_OID NUMERIC(18,0), OWNER_USER NUMERIC(18,0),
  WITH_REGISTRATION SMALLINT)
RETURNS (USR NUMERIC(18,0), DBID INTEGER, USER_REG NUMERIC(18,0), MEMBER SMALLINT, DEFAULT_GROUP SMALLINT,
  GROUP_EXISTS SMALLINT, USER_EXISTS SMALLINT, OWNER_REG NUMERIC(18,0))
AS
DECLARE VARIABLE V VARCHAR(255);
BEGIN
  USR = 0;
  MEMBER = 0;
  DEFAULT_GROUP = 0;
  GROUP_EXISTS = 0;
  USER_EXISTS = 0;
  SELECT FIRST 1 UPPER(TRIM("VALUE")) FROM AOPTION WHERE NAME = 'DBADMIN' INTO :V;
  IF (V = CURRENT_USER) THEN
    USR = -1;
  V = NULL;
  SELECT FIRST 1 TRIM("VALUE") FROM AOPTION WHERE NAME = 'DBID' INTO :V;
  -- A number that is none leaves 0: no record is this database's then.
  BEGIN
    DBID = CAST(V AS INTEGER);
    WHEN ANY DO
      DBID = 0;
  END
  -- A deleted user's login, made again outside the program, writes nothing.
  IF (USR = 0) THEN
    SELECT FIRST 1 U.ID, U.REG_ID FROM AUSER U
      WHERE COALESCE(U.ABASE, 0) || ':' || UPPER(U.NAME) = :DBID || ':' || CURRENT_USER
      INTO :USR, :USER_REG;
  IF (USR > 0 AND WITH_REGISTRATION = 1) THEN
    IF (EXISTS (SELECT 1 FROM REGISTRATION R WHERE R.ID = :USER_REG AND BIN_AND(COALESCE(R."TYPE", 0), 3) <> 0)) THEN
      USR = 0;
  IF (COALESCE(GRP, 0) <> 0) THEN
  BEGIN
    MEMBER = IIF(EXISTS (SELECT 1 FROM AUSER_GROUP WHERE AUSER = :USR AND AGROUP = :GRP), 1, 0);
    DEFAULT_GROUP = IIF(EXISTS (SELECT 1 FROM AUSER_OBJECT WHERE AUSER = :USR AND OID = :R_OID
                                AND DEFAULT_GROUP = :GRP), 1, 0);
    GROUP_EXISTS = IIF(EXISTS (SELECT 1 FROM AGROUP WHERE ID = :GRP), 1, 0);
  END
  IF (COALESCE(OWNER_USER, 0) <> 0) THEN
  BEGIN
    SELECT FIRST 1 1, REG_ID FROM AUSER WHERE ID = :OWNER_USER INTO :USER_EXISTS, :OWNER_REG;
    IF (USER_EXISTS = 1 AND WITH_REGISTRATION = 1) THEN
      IF (EXISTS (SELECT 1 FROM REGISTRATION R WHERE R.ID = :OWNER_REG AND BIN_AND(COALESCE(R."TYPE", 0), 3) <> 0)) THEN
        USER_EXISTS = 0;
  END
END^

-- A registration as committed now (FOUND 0: there is none). A read-committed
-- transaction sees it so, and so does any transaction a registration it has
-- written itself (made, changed or deleted: nobody else writes it before it
-- ends); one it does not see is none for it. Otherwise a snapshot reads the
-- registration in a transaction of its own, which holds nothing: one the
-- rule only reads (the far end of a link, a user's record) stays free for
-- its owner and the administrator. So does table stability, until the
-- transaction has reserved REGISTRATION for itself (with its first write of
-- a record): no other transaction can read the table then, and none can
-- write it. The transaction's own view stands then, and a row changed after
-- it began (before it reserved the table) is refused, found by holding it.
CREATE OR ALTER PROCEDURE ZQ_REGISTRATION_NOW (RID NUMERIC(18,0))
RETURNS (FOUND SMALLINT, R_OWNER NUMERIC(18,0), R_OWNERU NUMERIC(18,0), R_OWNERG NUMERIC(18,0), R_UMASK INTEGER,
  R_TYPE INTEGER, R_OID NUMERIC(18,0), R_OTYPE INTEGER)
AS
DECLARE VARIABLE ISOLATION VARCHAR(30);
DECLARE VARIABLE VERSION_ BIGINT;
DECLARE VARIABLE NOW_FOUND SMALLINT = 0;
DECLARE VARIABLE X NUMERIC(18,0);
BEGIN
  FOUND = 0;
  ISOLATION = RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL');
  SELECT 1, OWNER, OWNERU, OWNERG, UMASK, "TYPE", OID, OTYPE, RDB$RECORD_VERSION FROM REGISTRATION WHERE ID = :RID
    INTO :FOUND, :R_OWNER, :R_OWNERU, :R_OWNERG, :R_UMASK, :R_TYPE, :R_OID, :R_OTYPE, :VERSION_;
  IF (ISOLATION = 'READ COMMITTED' OR FOUND = 0 OR VERSION_ = CURRENT_TRANSACTION) THEN
    EXIT;
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
      SELECT 1, OWNER, OWNERU, OWNERG, UMASK, "TYPE", OID, OTYPE FROM REGISTRATION WHERE ID = :RID
        INTO :NOW_FOUND, :R_OWNER, :R_OWNERU, :R_OWNERG, :R_UMASK, :R_TYPE, :R_OID, :R_OTYPE;
    FOUND = NOW_FOUND;
    EXIT;
    WHEN GDSCODE lock_conflict, GDSCODE lock_timeout DO
      IF (ISOLATION = 'SNAPSHOT') THEN
        EXCEPTION;
  END
  SELECT ID FROM REGISTRATION WHERE ID = :RID WITH LOCK INTO :X;
  WHEN GDSCODE update_conflict, GDSCODE deadlock DO
    EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || ZQ_RECORD_TEXT(RID) || ' was changed after this transaction began.';
END^

-- ZQ_WHO_NOW as committed when the write is made, not as the writer's
-- snapshot saw it: a transaction begun before the administrator deleted the
-- user, took him out of a group or changed the administrator writes as he
-- is now. A read-committed transaction sees that already; a snapshot asks
-- in a transaction of its own, and so does table stability until it has
-- reserved REGISTRATION for itself: then it asks the users and groups in one
-- and reads the two users' registrations itself (ZQ_REGISTRATION_NOW).
-- SYSDBA and the owner of the schema are administrators too (zqCreateDb
-- makes the administrator's login the owner; the scripts run as it before
-- DBADMIN names it). A failure to read is the failure, never "no user". (A
-- login the program removes loses its grants, which the server checks as
-- they are now.)
CREATE OR ALTER PROCEDURE ZQ_WHO (GRP NUMERIC(18,0), R_OID NUMERIC(18,0), OWNER_USER NUMERIC(18,0))
RETURNS (USR NUMERIC(18,0), DBID INTEGER, MEMBER SMALLINT, DEFAULT_GROUP SMALLINT, GROUP_EXISTS SMALLINT,
  USER_EXISTS SMALLINT)
AS
DECLARE VARIABLE ISOLATION VARCHAR(30);
DECLARE VARIABLE USER_REG NUMERIC(18,0);
DECLARE VARIABLE OWNER_REG NUMERIC(18,0);
-- The registration of a user, read in this transaction (table stability).
DECLARE VARIABLE FOUND SMALLINT;
DECLARE VARIABLE U_OWNER NUMERIC(18,0);
DECLARE VARIABLE U_OWNERU NUMERIC(18,0);
DECLARE VARIABLE U_OWNERG NUMERIC(18,0);
DECLARE VARIABLE U_UMASK INTEGER;
DECLARE VARIABLE U_TYPE INTEGER;
DECLARE VARIABLE U_OID NUMERIC(18,0);
DECLARE VARIABLE U_OTYPE INTEGER;
BEGIN
  IF (CURRENT_USER = 'SYSDBA' OR CURRENT_USER = (SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS
                                                 WHERE RDB$RELATION_NAME = 'REGISTRATION')) THEN
  BEGIN
    USR = -1;
    DBID = 0;
    EXIT;
  END
  ISOLATION = RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL');
  IF (ISOLATION = 'READ COMMITTED') THEN
    EXECUTE PROCEDURE ZQ_WHO_NOW(GRP, R_OID, OWNER_USER, 1)
      RETURNING_VALUES :USR, :DBID, :USER_REG, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :USER_EXISTS, :OWNER_REG;
  ELSE IF (ISOLATION = 'SNAPSHOT') THEN
    IN AUTONOMOUS TRANSACTION DO
      EXECUTE PROCEDURE ZQ_WHO_NOW(GRP, R_OID, OWNER_USER, 1)
        RETURNING_VALUES :USR, :DBID, :USER_REG, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :USER_EXISTS, :OWNER_REG;
  ELSE
  BEGIN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        EXECUTE PROCEDURE ZQ_WHO_NOW(GRP, R_OID, OWNER_USER, 1)
          RETURNING_VALUES :USR, :DBID, :USER_REG, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :USER_EXISTS, :OWNER_REG;
      EXIT;
      WHEN GDSCODE lock_conflict, GDSCODE lock_timeout DO
        USER_REG = NULL;
    END
    -- REGISTRATION is this transaction's alone.
    IN AUTONOMOUS TRANSACTION DO
      EXECUTE PROCEDURE ZQ_WHO_NOW(GRP, R_OID, OWNER_USER, 0)
        RETURNING_VALUES :USR, :DBID, :USER_REG, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :USER_EXISTS, :OWNER_REG;
    IF (USR > 0 AND USER_REG IS NOT NULL) THEN
    BEGIN
      EXECUTE PROCEDURE ZQ_REGISTRATION_NOW(USER_REG)
        RETURNING_VALUES :FOUND, :U_OWNER, :U_OWNERU, :U_OWNERG, :U_UMASK, :U_TYPE, :U_OID, :U_OTYPE;
      IF (BIN_AND(COALESCE(U_TYPE, 0), 3) <> 0) THEN
        USR = 0;
    END
    IF (USER_EXISTS = 1 AND OWNER_REG IS NOT NULL) THEN
    BEGIN
      U_TYPE = NULL;
      EXECUTE PROCEDURE ZQ_REGISTRATION_NOW(OWNER_REG)
        RETURNING_VALUES :FOUND, :U_OWNER, :U_OWNERU, :U_OWNERG, :U_UMASK, :U_TYPE, :U_OID, :U_OTYPE;
      IF (BIN_AND(COALESCE(U_TYPE, 0), 3) <> 0) THEN
        USER_EXISTS = 0;
    END
  END
END^

-- The program's rule (facade/RecordRights, CheckRecordChange) for the user
-- USR (not the administrator) on a registration's values: 0 allowed, 1
-- marked deleted, 2 another database's, 3 locked, 4 neither owner nor in
-- the owner group, 5 a record outside user space (the administrator's).
-- ACCESS_CHANGE 1 asks for the lock and owner, 0 for the data. MEMBER: the
-- user is in the group R_OWNERG as committed now (ZQ_WHO), read by the
-- caller together with who he is.
CREATE OR ALTER FUNCTION ZQ_MAY_CHANGE (ACCESS_CHANGE SMALLINT, USR NUMERIC(18,0), DBID INTEGER, MEMBER SMALLINT,
  R_OWNER INTEGER, R_OWNERU NUMERIC(18,0), R_OWNERG NUMERIC(18,0), R_UMASK INTEGER, R_TYPE INTEGER,
  R_OID NUMERIC(18,0))
RETURNS SMALLINT
AS
DECLARE VARIABLE T INTEGER;
DECLARE VARIABLE OWNED SMALLINT = 1;
DECLARE VARIABLE MINE SMALLINT = 0;
BEGIN
  IF (BIN_AND(COALESCE(R_TYPE, 0), 3) <> 0) THEN
    RETURN 1;
  IF (COALESCE(R_OWNER, 0) <> DBID) THEN
    RETURN 2;
  -- A table without an ATABLE row counts as owned, the stricter reading.
  IF (COALESCE(R_OID, 0) > 0) THEN
    FOR SELECT COALESCE("TYPE", 0) FROM ATABLE WHERE ID = :R_OID INTO :T DO
      OWNED = IIF(BIN_AND(T, 64) <> 0, 1, 0);
  IF (OWNED = 0) THEN
    RETURN 5;
  IF (USR <> 0 AND COALESCE(R_OWNERU, 0) = USR) THEN
    MINE = 1;
  ELSE IF (COALESCE(R_OWNERG, 0) <> 0 AND MEMBER = 1) THEN
    MINE = 1;
  IF (ACCESS_CHANGE = 1) THEN
    RETURN IIF(MINE = 1, 0, 4);
  IF (BIN_AND(COALESCE(R_UMASK, 0), 1) = 0) THEN
    RETURN 3;
  RETURN IIF(MINE = 1, 0, 4);
END^

-- Raises the refusal for a reason of ZQ_MAY_CHANGE; the texts are the
-- program's own (RefusalText).
CREATE OR ALTER PROCEDURE ZQ_REFUSE (REASON SMALLINT)
AS
BEGIN
  IF (REASON = 1) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record is marked deleted.';
  IF (REASON = 2) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record belongs to another database.';
  IF (REASON = 3) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record is locked.';
  IF (REASON = 4 OR REASON = 5) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'You may not change this record.';
END^

-- ZQ_WHO for a checked write: -1 for the administrator, a refusal for a
-- login that is no user of this database.
CREATE OR ALTER PROCEDURE ZQ_WRITER_WHO (GRP NUMERIC(18,0), R_OID NUMERIC(18,0), OWNER_USER NUMERIC(18,0))
RETURNS (USR NUMERIC(18,0), DBID INTEGER, MEMBER SMALLINT, DEFAULT_GROUP SMALLINT, GROUP_EXISTS SMALLINT,
  USER_EXISTS SMALLINT)
AS
BEGIN
  EXECUTE PROCEDURE ZQ_WHO(GRP, R_OID, OWNER_USER)
    RETURNING_VALUES :USR, :DBID, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :USER_EXISTS;
  IF (USR = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The login ' || TRIM(CURRENT_USER) || ' is no user of this database.';
END^

-- The login's user for a checked write that asks nothing of groups.
CREATE OR ALTER PROCEDURE ZQ_WRITER
RETURNS (USR NUMERIC(18,0), DBID INTEGER)
AS
DECLARE VARIABLE UNUSED SMALLINT;
BEGIN
  EXECUTE PROCEDURE ZQ_WRITER_WHO(NULL, NULL, NULL) RETURNING_VALUES :USR, :DBID, :UNUSED, :UNUSED, :UNUSED, :UNUSED;
END^

-- Takes the RID text TEXT for the record RID for good (ZQ_RECORD_RID): a
-- text once given to a record names no other, also after that record has
-- gone, so a row naming a record by its text (a user's account, a
-- translator) never comes to name another. The key meets a text another
-- transaction has taken and not yet committed too (and waits for it). The
-- administrator may give a record back the text it had, or one a row still
-- names whose record is not known.
CREATE OR ALTER PROCEDURE ZQ_TAKE_RID (RID_TEXT VARCHAR(40), RID NUMERIC(18,0), BY_ADMINISTRATOR SMALLINT)
AS
DECLARE VARIABLE HOLDER NUMERIC(18,0);
DECLARE VARIABLE FOUND SMALLINT = 0;
BEGIN
  INSERT INTO ZQ_RECORD_RID (REG_ID, ID) VALUES (:RID_TEXT, :RID);
  WHEN GDSCODE unique_key_violation DO
  BEGIN
    IF (BY_ADMINISTRATOR = 1) THEN
      FOR SELECT 1, ID FROM ZQ_RECORD_RID WHERE REG_ID = :RID_TEXT INTO :FOUND, :HOLDER DO
        IF (HOLDER IS NULL OR HOLDER = RID) THEN
          EXIT;
    EXCEPTION ZQ_RECORD_TAKEN 'The RID text ' || COALESCE(RID_TEXT, '') || ' was given to another record before and is '
      || 'not used again.';
  END
END^

-- A new registration by the login: for the administrator, only its number
-- and RID text are taken (ZQ_RECORD_NUMBER, ZQ_RECORD_RID); for a user, a
-- record of a user-space table named as ATABLE names it, of a kind
-- OBJECT_TYPE lists for that table, under a number the database gave this
-- connection (ZQ_GIVEN_NUMBER) and no registration had before, with the RID text
-- the database derives from that number and its own (DBID * 10^9 + the
-- number's last nine digits) that no registration had before, created by
-- himself, owned by himself or nobody, and by no group but an existing one
-- of his own or his default group for the table (what the program gives a
-- new record). A number or text taken raises ZQ_RECORD_TAKEN, on which the
-- program's writer takes the next number.
CREATE OR ALTER PROCEDURE ZQ_NEW_REGISTRATION (R_ID NUMERIC(18,0), R_REG_ID VARCHAR(40), TABLE_NAME VARCHAR(63),
  R_OID NUMERIC(18,0), R_OTYPE INTEGER, R_CREATOR NUMERIC(18,0), R_OWNERU NUMERIC(18,0), R_OWNERG NUMERIC(18,0))
AS
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
DECLARE VARIABLE T INTEGER;
DECLARE VARIABLE NAME_ VARCHAR(63);
DECLARE VARIABLE MEMBER SMALLINT;
DECLARE VARIABLE DEFAULT_GROUP SMALLINT;
DECLARE VARIABLE GROUP_EXISTS SMALLINT;
DECLARE VARIABLE UNUSED SMALLINT;
DECLARE VARIABLE DERIVED VARCHAR(40);
BEGIN
  EXECUTE PROCEDURE ZQ_WRITER_WHO(R_OWNERG, R_OID, NULL)
    RETURNING_VALUES :USR, :DBID, :MEMBER, :DEFAULT_GROUP, :GROUP_EXISTS, :UNUSED;
  IF (USR = -1) THEN
  BEGIN
    -- The administrator's numbers are his own affair; they are taken all the same.
    BEGIN
      INSERT INTO ZQ_RECORD_NUMBER (ID) VALUES (:R_ID);
      WHEN GDSCODE unique_key_violation DO
      BEGIN
      END
    END
    EXECUTE PROCEDURE ZQ_TAKE_RID(R_REG_ID, R_ID, 1);
    EXIT;
  END
  -- The table's name as the program writes it (ATABLE's): the program
  -- quotes it, so another case names no table.
  SELECT COALESCE("TYPE", 0), TRIM(NAME) FROM ATABLE WHERE ID = :R_OID INTO :T, :NAME_;
  IF (T IS NULL OR ZQ_TEXT_DIFFERS(NAME_, TABLE_NAME) = 1) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The new record''s table ' || COALESCE(TABLE_NAME, '?')
      || ' is not the table ' || COALESCE(R_OID, 0) || ' of its kind.';
  IF (BIN_AND(T, 64) = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'Records of this kind are written by the database administrator only.';
  -- Tables that hold no records (REGISTRATION, OBJECT_RELATION2, the rows
  -- of records) list no kinds.
  IF (NOT EXISTS (SELECT 1 FROM OBJECT_TYPE WHERE OID = :R_OID AND OTYPE = :R_OTYPE)) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The table ' || NAME_ || ' holds no records of the kind ' || COALESCE(R_OTYPE, 0) || '.';
  IF (R_CREATOR IS DISTINCT FROM USR) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'A new record is created by the user who writes it.';
  IF (COALESCE(R_OWNERU, 0) <> 0 AND R_OWNERU <> USR) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'A new record cannot be given to another user.';
  IF (COALESCE(R_OWNERG, 0) <> 0 AND (GROUP_EXISTS = 0 OR (MEMBER = 0 AND DEFAULT_GROUP = 0))) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'A new record cannot be given to a group the user is not in.';
  -- The RID text is the one the program derives from the number: nobody
  -- takes the texts of the numbers others will be given.
  DERIVED = CAST(CAST(DBID AS NUMERIC(18,0)) * 1000000000 + MOD(R_ID, 1000000000) AS VARCHAR(40));
  IF (ZQ_TEXT_DIFFERS(R_REG_ID, DERIVED) = 1) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The RID text ' || COALESCE(R_REG_ID, '(none)') || ' is not the one of the record number '
      || R_ID || ': a new record''s RID text is ' || DERIVED || '.';
  -- A number a record had is not used again (the key below says so too).
  IF (EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER WHERE ID = :R_ID)) THEN
    EXCEPTION ZQ_RECORD_TAKEN 'The record number ' || R_ID || ' was used before and is not used again.';
  -- Only a number the sequence gave this connection (NEXTRECORD, NEXTVAL;
  -- ZQ_GIVEN_NUMBER): one not given out yet is someone else's to come, one
  -- given to another connection his next record's, and an old one nobody
  -- used carries the RID text of a number still to come; taking any of
  -- them would hold up or refuse another's new record.
  IF (ZQ_WAS_GIVEN(R_ID) = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record number ' || COALESCE(R_ID, 0) || ' was not given to this connection by the '
      || 'database: a new record takes its number from NEXTRECORD.';
  -- A number once given to a record is not used again, whether the
  -- registration that had it is still there, deleted, or being deleted by
  -- a transaction not yet committed: the key meets any of them (and waits
  -- for one not yet decided). A link or a row still naming it never comes
  -- to name a record of another kind.
  BEGIN
    INSERT INTO ZQ_RECORD_NUMBER (ID) VALUES (:R_ID);
    WHEN GDSCODE unique_key_violation DO
      EXCEPTION ZQ_RECORD_TAKEN 'The record number ' || R_ID || ' was used before and is not used again.';
  END
  -- Nor is a RID text (its number may be one past the last nine digits'
  -- range, or an older record's text was made from another number).
  EXECUTE PROCEDURE ZQ_TAKE_RID(R_REG_ID, R_ID, 0);
END^

-- Refuses a write of a record as changed by another: "The record was
-- changed by LOGIN at DD.MM.YYYY HH:MM:SS." (CHANGED, LOGIN: the record's
-- DATA_CHANGE and DATA_CHANGE_LOGIN).
CREATE OR ALTER PROCEDURE ZQ_CHANGED_BY (CHANGED TIMESTAMP, LOGIN VARCHAR(63))
AS
BEGIN
  EXCEPTION ZQ_RECORD_CHANGED 'The record was changed by ' || COALESCE(TRIM(LOGIN), 'another user')
    || ' at ' || COALESCE(LPAD(CAST(EXTRACT(DAY FROM CHANGED) AS VARCHAR(2)), 2, '0') || '.'
                          || LPAD(CAST(EXTRACT(MONTH FROM CHANGED) AS VARCHAR(2)), 2, '0') || '.'
                          || EXTRACT(YEAR FROM CHANGED) || ' '
                          || SUBSTRING(CAST(CAST(CHANGED AS TIME) AS VARCHAR(13)) FROM 1 FOR 8), '?') || '.';
END^

-- A save that names the version it started from (EXPECTED, the text of
-- ZQ_EXPECT_<rID>) writes the record only while it is at that version, or
-- at one this connection's own stored writes took it to from there: the
-- run of its writes in ZQ_OWN_WRITE that reached the version found began
-- at or before the one expected. Versions grow along a record's history and
-- every version of the run after its first is this connection's, so no
-- other user's change lies between. A write that was undone is in no run.
-- Any other version is another's change, and the save is refused with who
-- made it and when: the change the save has not seen, so where this
-- connection's own writes lie on top of it (a page of the form's window
-- linked the record since) the one their run began from. RID, AT_VERSION,
-- CHANGED, LOGIN: the record, its DATA_VERSION, DATA_CHANGE and
-- DATA_CHANGE_LOGIN.
CREATE OR ALTER PROCEDURE ZQ_AS_EXPECTED (RID NUMERIC(18,0), EXPECTED VARCHAR(255), AT_VERSION NUMERIC(18,0),
  CHANGED TIMESTAMP, LOGIN VARCHAR(63))
AS
DECLARE VARIABLE SINCE NUMERIC(18,0);
DECLARE VARIABLE RUN_FROM NUMERIC(18,0);
DECLARE VARIABLE RUN_CHANGED TIMESTAMP;
DECLARE VARIABLE RUN_LOGIN VARCHAR(63);
BEGIN
  -- A text that is no version expects none the record has.
  BEGIN
    SINCE = CAST(TRIM(EXPECTED) AS NUMERIC(18,0));
    WHEN ANY DO
      SINCE = NULL;
  END
  IF (AT_VERSION = SINCE) THEN
    EXIT;
  FOR SELECT FIRST 1 FROM_VERSION, FROM_CHANGE, FROM_LOGIN FROM ZQ_OWN_WRITE WHERE RID = :RID AND TO_VERSION = :AT_VERSION
      INTO :RUN_FROM, :RUN_CHANGED, :RUN_LOGIN DO
  BEGIN
    IF (RUN_FROM <= SINCE) THEN
      EXIT;
    IF (RUN_CHANGED IS NOT NULL) THEN
    BEGIN
      CHANGED = RUN_CHANGED;
      LOGIN = RUN_LOGIN;
    END
  END
  EXECUTE PROCEDURE ZQ_CHANGED_BY(CHANGED, LOGIN);
END^

-- Refuses a write of the record RID held up by another connection's
-- unfinished work, naming the record by its RID text: "The record
-- 1000012345 is in use by another connection's unfinished work. Try again
-- in a moment."
CREATE OR ALTER PROCEDURE ZQ_HELD (RID NUMERIC(18,0))
AS
DECLARE VARIABLE RID_TEXT VARCHAR(40);
BEGIN
  SELECT REG_ID FROM REGISTRATION WHERE ID = :RID INTO :RID_TEXT;
  EXCEPTION ZQ_RECORD_HELD 'The record ' || COALESCE(TRIM(RID_TEXT), RID) || ' is in use by another connection''s '
    || 'unfinished work. Try again in a moment.';
END^

-- A write of the record RID waited for another transaction's lock, and the
-- server ended the wait with an update conflict, as it does both when that
-- transaction committed and when it is still at work. SEEN: the version
-- (DATA_VERSION) the write started from. A change that transaction committed refuses the
-- write as changed, with who and when (ZQ_RECORD_CHANGED); otherwise the
-- record is held up by unfinished work (ZQ_RECORD_HELD). Read committed sees
-- the record as committed now, a snapshot looks in a transaction of its own
-- (which holds nothing); table stability holds REGISTRATION itself once it
-- writes it, so what it met was a change committed since it began.
CREATE OR ALTER PROCEDURE ZQ_WRITE_MET (RID NUMERIC(18,0), SEEN NUMERIC(18,0))
AS
DECLARE VARIABLE ISOLATION VARCHAR(30);
DECLARE VARIABLE AT_VERSION NUMERIC(18,0);
DECLARE VARIABLE CHANGED TIMESTAMP;
DECLARE VARIABLE LOGIN VARCHAR(63);
BEGIN
  ISOLATION = RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL');
  IF (ISOLATION = 'READ COMMITTED') THEN
    SELECT DATA_VERSION, DATA_CHANGE, DATA_CHANGE_LOGIN FROM REGISTRATION WHERE ID = :RID
      INTO :AT_VERSION, :CHANGED, :LOGIN;
  ELSE IF (ISOLATION = 'SNAPSHOT') THEN
    IN AUTONOMOUS TRANSACTION DO
      SELECT DATA_VERSION, DATA_CHANGE, DATA_CHANGE_LOGIN FROM REGISTRATION WHERE ID = :RID
        INTO :AT_VERSION, :CHANGED, :LOGIN;
  ELSE
    EXCEPTION ZQ_RECORD_CHANGED;
  IF (AT_VERSION IS DISTINCT FROM SEEN) THEN
    EXECUTE PROCEDURE ZQ_CHANGED_BY(CHANGED, LOGIN);
  EXECUTE PROCEDURE ZQ_HELD(RID);
END^

-- Stamps DATA_CHANGE of the record RID (nothing for 0 or NULL). CHECKED 1:
-- the write needs the data right on the record, which the registration's
-- trigger tests on the row it stamps; a record without registration is then
-- refused, except for the administrator. CHECKED plus 2: the write removes
-- the row from the record, deleting it or moving it to another (a record
-- gone meanwhile may lose what is left of it). The row of
-- ZQ_STAMPING tells the registration's trigger that this is the server's
-- own stamp.
--
-- Two transactions writing rows of one record meet at its registration: the
-- later one waits for the earlier one to end, at most its lock timeout. A
-- read-committed writer whose wait ends with the other's commit gets a
-- conflict; it stamps the row just committed instead (both writes stand),
-- but a save that expects the version it read is refused that change at
-- once. It tries again only while no more than half its lock timeout has
-- passed since its first try, so that all its waits together stay within
-- about one and a half timeouts however often others take the record
-- meanwhile; after that the write fails as held up. A wait that ends with the lock timeout while the other is still
-- at work is no such conflict: the registration then still holds the
-- version it held before the wait, and the write fails at once as held up
-- (ZQ_RECORD_HELD), "The record is in use by another connection's
-- unfinished work. Try again in a moment." A snapshot transaction cannot see
-- the committed row: it fails as changed or as held up (ZQ_WRITE_MET).
CREATE OR ALTER PROCEDURE ZQ_DATA_CHANGED (RID NUMERIC(18,0), CHECKED SMALLINT)
AS
DECLARE VARIABLE ROW_GOES SMALLINT;
DECLARE VARIABLE N INTEGER = 0;
DECLARE VARIABLE TRIES SMALLINT = 0;
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
DECLARE VARIABLE BEFORE_WAIT BIGINT;
DECLARE VARIABLE AFTER_WAIT BIGINT;
DECLARE VARIABLE READ_COMMITTED SMALLINT;
DECLARE VARIABLE STARTED TIMESTAMP;
DECLARE VARIABLE TIMEOUT_MS INTEGER;
DECLARE VARIABLE AT_VERSION NUMERIC(18,0);
DECLARE VARIABLE CHANGED TIMESTAMP;
DECLARE VARIABLE LOGIN VARCHAR(63);
DECLARE VARIABLE EXPECTED VARCHAR(255);
BEGIN
  ROW_GOES = IIF(CHECKED >= 2, 1, 0);
  CHECKED = CHECKED - 2 * ROW_GOES;
  READ_COMMITTED = IIF(RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'READ COMMITTED', 1, 0);
  IF (RID IS NOT NULL AND RID <> 0) THEN
    WHILE (TRIES < 5) DO
    BEGIN
      TRIES = TRIES + 1;
      -- Only a read-committed writer tries again: only it needs the version before a wait.
      IF (READ_COMMITTED = 1) THEN
      BEGIN
        SELECT RDB$RECORD_VERSION FROM REGISTRATION WHERE ID = :RID INTO :BEFORE_WAIT;
        IF (STARTED IS NULL) THEN
          STARTED = CAST('NOW' AS TIMESTAMP);
      END
      -- A failed try is undone to the start of this block, the mark included.
      UPDATE ZQ_STAMPING SET RID = :RID, CHECKED = :CHECKED;
      IF (ROW_COUNT = 0) THEN
        INSERT INTO ZQ_STAMPING (RID, CHECKED) VALUES (:RID, :CHECKED);
      UPDATE REGISTRATION SET DATA_CHANGE = NULL WHERE ID = :RID;
      N = ROW_COUNT;
      UPDATE ZQ_STAMPING SET RID = NULL;
      LEAVE;
      WHEN GDSCODE update_conflict, GDSCODE deadlock DO
      BEGIN
        IF (READ_COMMITTED = 0) THEN
        BEGIN
          SELECT DATA_VERSION FROM REGISTRATION WHERE ID = :RID INTO :AT_VERSION;
          EXECUTE PROCEDURE ZQ_WRITE_MET(RID, AT_VERSION);
        END
        AFTER_WAIT = NULL;
        SELECT RDB$RECORD_VERSION, DATA_VERSION, DATA_CHANGE, DATA_CHANGE_LOGIN FROM REGISTRATION WHERE ID = :RID
          INTO :AFTER_WAIT, :AT_VERSION, :CHANGED, :LOGIN;
        IF (AFTER_WAIT IS NOT DISTINCT FROM BEFORE_WAIT) THEN
          EXECUTE PROCEDURE ZQ_HELD(RID);
        -- The other transaction committed. A save that names its version is
        -- refused that change now: trying again could wait for the next
        -- holder first.
        EXPECTED = RDB$GET_CONTEXT('USER_SESSION', 'ZQ_EXPECT_' || RID);
        IF (EXPECTED IS NOT NULL) THEN
          EXECUTE PROCEDURE ZQ_AS_EXPECTED(RID, EXPECTED, AT_VERSION, CHANGED, LOGIN);
        -- Another wait only while at most half the lock timeout has passed (a
        -- transaction that waits for ever, LOCK_TIMEOUT -1, tries as often as before).
        TIMEOUT_MS = 1000 * CAST(RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') AS INTEGER);
        IF (TRIES >= 5 OR (TIMEOUT_MS >= 0
                           AND 2 * DATEDIFF(MILLISECOND FROM STARTED TO CAST('NOW' AS TIMESTAMP)) > TIMEOUT_MS)) THEN
          EXECUTE PROCEDURE ZQ_HELD(RID);
      END
    END
  IF (N = 0 AND CHECKED = 1) THEN
  BEGIN
    EXECUTE PROCEDURE ZQ_WRITER RETURNING_VALUES :USR, :DBID;
    IF (USR <> -1) THEN
      EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || COALESCE(RID, 0) || ' has no registration.';
  END
  -- A record deleted the program's way gets no row, nor a link from it, by
  -- anyone's write, also where the write waited for the deletion to commit
  -- (its check before saw the record still there): the stamp, taken after
  -- that wait, sees it gone. Its own deletion removes rows unstamped; what
  -- is left of it may still be removed.
  IF (N = 1 AND ROW_GOES = 0) THEN
    IF (EXISTS (SELECT 1 FROM REGISTRATION WHERE ID = :RID AND BIN_AND(COALESCE("TYPE", 0), 1) <> 0)
        AND NOT EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = :RID)) THEN
      EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || ZQ_RECORD_TEXT(RID) || ' no longer exists.';
END^

-- Whether the record RID is gone: a deletion marked it deleted and took
-- everything that named it, and with it its row of ZQ_RECORD_EXISTS. Read
-- as committed now, as ZQ_REGISTRATION_NOW reads the registration: a
-- snapshot looks in a transaction of its own (the table's rows are held
-- only by a record's making and deletion), and falls back on its own view
-- where table stability holds the table itself.
CREATE OR ALTER PROCEDURE ZQ_RECORD_GONE_NOW (RID NUMERIC(18,0))
RETURNS (GONE SMALLINT)
AS
BEGIN
  IF (RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'READ COMMITTED') THEN
  BEGIN
    GONE = IIF(EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = :RID), 0, 1);
    EXIT;
  END
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
      GONE = IIF(EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = :RID), 0, 1);
    EXIT;
    WHEN GDSCODE lock_conflict, GDSCODE lock_timeout DO
      GONE = IIF(EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = :RID), 0, 1);
  END
END^

-- A link's check. NEW_LINK 1, a new link or the new state of a changed one:
-- its records exist (a deleted one does not: "The linked record N does not
-- exist.") and are not marked deleted, OBJECT_RELATION_ALLOW lists
-- their kinds for REL_INDEX, and it does not start from a record outside
-- user space (whose links are the administrator's, as its other data).
-- Always: the writer has the data right on either of its records, so that
-- a user's record takes the links to it along when it goes. The records are
-- read as committed now and held by none of this: a link to another user's
-- record leaves that record free for him (ZQ_REGISTRATION_NOW). BY_FAR_END
-- 1: only the right on the far end (LINK_RID's record) allowed it, or it
-- goes with that record; a link removed so stamps nobody.
CREATE OR ALTER PROCEDURE ZQ_LINK_CHECK (RID NUMERIC(18,0), LINK_RID NUMERIC(18,0), REL_INDEX NUMERIC(18,0),
  NEW_LINK SMALLINT)
RETURNS (BY_FAR_END SMALLINT)
AS
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
DECLARE VARIABLE MEMBER SMALLINT;
DECLARE VARIABLE UNUSED SMALLINT;
DECLARE VARIABLE UNUSED_ID NUMERIC(18,0);
DECLARE VARIABLE K SMALLINT = 0;
DECLARE VARIABLE R NUMERIC(18,0);
DECLARE VARIABLE FOUND SMALLINT;
DECLARE VARIABLE R_OWNER NUMERIC(18,0);
DECLARE VARIABLE R_OWNERU NUMERIC(18,0);
DECLARE VARIABLE R_OWNERG NUMERIC(18,0);
DECLARE VARIABLE R_UMASK INTEGER;
DECLARE VARIABLE R_TYPE INTEGER;
DECLARE VARIABLE R_OID NUMERIC(18,0);
DECLARE VARIABLE R_OTYPE INTEGER;
DECLARE VARIABLE OID0 NUMERIC(18,0);
DECLARE VARIABLE OTYPE0 INTEGER;
DECLARE VARIABLE REASON SMALLINT;
DECLARE VARIABLE FIRST_REASON SMALLINT;
DECLARE VARIABLE ALLOWED SMALLINT = 0;
DECLARE VARIABLE GONE SMALLINT;
DECLARE VARIABLE RID_TEXT VARCHAR(40);
BEGIN
  BY_FAR_END = 0;
  -- A link that goes because this transaction deletes a record it names
  -- (its deletion was allowed as a whole) needs no other right and stamps
  -- nobody: BY_FAR_END 1, the record it names goes; 2, the one it starts
  -- from. No new link is made to or from such a record.
  IF (NEW_LINK = 0) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM ZQ_DELETING WHERE RID = :LINK_RID)) THEN
    BEGIN
      BY_FAR_END = 1;
      EXIT;
    END
    IF (EXISTS (SELECT 1 FROM ZQ_DELETING WHERE RID = :RID)) THEN
    BEGIN
      BY_FAR_END = 2;
      EXIT;
    END
  END
  ELSE
    FOR SELECT RID FROM ZQ_DELETING WHERE RID = :RID OR RID = :LINK_RID INTO :R DO
      EXCEPTION ZQ_RECORD_RIGHTS 'The linked record ' || ZQ_RECORD_TEXT(R) || ' does not exist.';
  EXECUTE PROCEDURE ZQ_WRITER RETURNING_VALUES :USR, :DBID;
  IF (USR = -1) THEN
  BEGIN
    -- The administrator's new link to a record his own transaction deleted
    -- (read committed: gone here, still there as committed) does not exist
    -- either, named by its RID text. The key would refuse it alike, in
    -- words that cannot tell it from a colleague's deletion still at work.
    IF (NEW_LINK = 1 AND RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'READ COMMITTED'
        AND NOT EXISTS (SELECT 1 FROM REGISTRATION WHERE ID = :LINK_RID)) THEN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        SELECT TRIM(REG_ID) FROM REGISTRATION WHERE ID = :LINK_RID INTO :RID_TEXT;
      IF (RID_TEXT IS NOT NULL) THEN
        EXCEPTION ZQ_RECORD_RIGHTS 'The linked record ' || RID_TEXT || ' does not exist.';
    END
    EXIT;
  END
  WHILE (K < 2) DO
  BEGIN
    R = IIF(K = 0, RID, LINK_RID);
    -- A removal needs the right on one record only: the other is not read.
    IF (NEW_LINK = 1 OR ALLOWED = 0) THEN
    BEGIN
      FOUND = 0;
      EXECUTE PROCEDURE ZQ_REGISTRATION_NOW(R)
        RETURNING_VALUES :FOUND, :R_OWNER, :R_OWNERU, :R_OWNERG, :R_UMASK, :R_TYPE, :R_OID, :R_OTYPE;
      IF (NEW_LINK = 1 AND FOUND = 0) THEN
        EXCEPTION ZQ_RECORD_RIGHTS 'The linked record ' || COALESCE(R, 0) || ' does not exist.';
      IF (NEW_LINK = 1 AND BIN_AND(COALESCE(R_TYPE, 0), 3) <> 0) THEN
      BEGIN
        EXECUTE PROCEDURE ZQ_RECORD_GONE_NOW(R) RETURNING_VALUES :GONE;
        IF (GONE = 1) THEN
          EXCEPTION ZQ_RECORD_RIGHTS 'The linked record ' || ZQ_RECORD_TEXT(R) || ' does not exist.';
        EXCEPTION ZQ_RECORD_RIGHTS 'The linked record ' || ZQ_RECORD_TEXT(R) || ' is marked deleted.';
      END
      IF (K = 0) THEN
      BEGIN
        OID0 = R_OID;
        OTYPE0 = R_OTYPE;
      END
      IF (FOUND = 1 AND ALLOWED = 0) THEN
      BEGIN
        MEMBER = 0;
        IF (COALESCE(R_OWNERG, 0) <> 0 AND COALESCE(R_OWNERU, 0) <> USR) THEN
          EXECUTE PROCEDURE ZQ_WHO(R_OWNERG, NULL, NULL)
            RETURNING_VALUES :UNUSED_ID, :UNUSED_ID, :MEMBER, :UNUSED, :UNUSED, :UNUSED;
        REASON = ZQ_MAY_CHANGE(0, USR, DBID, MEMBER, R_OWNER, R_OWNERU, R_OWNERG, R_UMASK, R_TYPE, R_OID);
        IF (REASON = 0) THEN
        BEGIN
          ALLOWED = 1;
          BY_FAR_END = K;
        END
        ELSE IF (FIRST_REASON IS NULL) THEN
          FIRST_REASON = REASON;
      END
    END
    K = K + 1;
  END
  IF (NEW_LINK = 1) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM OBJECT_RELATION_ALLOW WHERE REL_INDEX = :REL_INDEX AND OID = :OID0
                    AND OTYPE = :OTYPE0 AND LINK_OID = :R_OID AND LINK_OTYPE = :R_OTYPE)) THEN
      EXCEPTION ZQ_RECORD_RIGHTS 'The link ' || COALESCE(REL_INDEX, 0) || ' is not allowed between records of these kinds.';
    IF (EXISTS (SELECT 1 FROM ATABLE WHERE ID = :OID0 AND BIN_AND(COALESCE("TYPE", 0), 64) = 0)) THEN
      EXCEPTION ZQ_RECORD_RIGHTS 'The links of record ' || ZQ_RECORD_TEXT(RID)
        || ' are written by the database administrator only.';
  END
  IF (ALLOWED = 1) THEN
    EXIT;
  IF (FIRST_REASON IS NULL) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || COALESCE(RID, 0) || ' has no registration.';
  EXECUTE PROCEDURE ZQ_REFUSE(FIRST_REASON);
END^

-- The record of a row that belongs to the row ID of TABLE_NAME (FOUND 1:
-- which is of record OWNING_RID): that row's record, whatever the writer
-- gave (GIVEN); a row naming one that does not exist is refused. The
-- administrator's rows keep what he gave.
CREATE OR ALTER PROCEDURE ZQ_OWNING_RECORD (TABLE_NAME VARCHAR(63), ID NUMERIC(18,0), FOUND SMALLINT,
  GIVEN NUMERIC(18,0), OWNING_RID NUMERIC(18,0))
RETURNS (RID NUMERIC(18,0))
AS
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
BEGIN
  RID = GIVEN;
  EXECUTE PROCEDURE ZQ_WRITER RETURNING_VALUES :USR, :DBID;
  IF (USR = -1) THEN
    EXIT;
  IF (FOUND = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The row ' || ID || ' of ' || TABLE_NAME || ' this row belongs to does not exist.';
  RID = OWNING_RID;
END^

-- A registration given to another owner by a user: OWNERU, when given (not
-- empty), is a user that exists and is not marked deleted; OWNERG, when
-- given, a group that exists (as committed now).
CREATE OR ALTER PROCEDURE ZQ_NEW_OWNERS (USR NUMERIC(18,0), OWNERU NUMERIC(18,0), OWNERG NUMERIC(18,0))
AS
DECLARE VARIABLE GROUP_EXISTS SMALLINT;
DECLARE VARIABLE USER_EXISTS SMALLINT;
DECLARE VARIABLE UNUSED NUMERIC(18,0);
BEGIN
  IF (COALESCE(OWNERU, 0) = 0 AND COALESCE(OWNERG, 0) = 0) THEN
    EXIT;
  EXECUTE PROCEDURE ZQ_WHO(OWNERG, NULL, OWNERU)
    RETURNING_VALUES :UNUSED, :UNUSED, :UNUSED, :UNUSED, :GROUP_EXISTS, :USER_EXISTS;
  IF (COALESCE(OWNERU, 0) <> 0 AND USER_EXISTS = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The user ' || OWNERU || ' does not exist or is deleted: a record cannot be given to him.';
  IF (COALESCE(OWNERG, 0) <> 0 AND GROUP_EXISTS = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The group ' || OWNERG || ' does not exist: a record cannot be given to it.';
END^

-- The table of a row that names the record RID (its data row, a text, an
-- item, a link from it or to it), as this transaction sees them; none:
-- NAMED_BY empty. Made again below with every table of records.
CREATE OR ALTER PROCEDURE ZQ_RECORD_NAMED (RID NUMERIC(18,0))
RETURNS (NAMED_BY VARCHAR(63))
AS
BEGIN
  NAMED_BY = NULL;
END^

-- A link to another record that this transaction removes (or moves away
-- from it), noted outside read committed when the link was committed before
-- (not one of its own): ZQ_RECORD_GOES tells those from links others have
-- committed since it began, which it cannot see. ZQ_UNLINKED is a temporary
-- table of the transaction, undone with the write.
CREATE OR ALTER PROCEDURE ZQ_UNLINKING (LINK_ID NUMERIC(18,0), LINK_RID NUMERIC(18,0))
AS
DECLARE VARIABLE VERSION_ BIGINT;
BEGIN
  IF (LINK_RID IS NULL OR RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'READ COMMITTED') THEN
    EXIT;
  SELECT RDB$RECORD_VERSION FROM OBJECT_RELATION2 WHERE ID = :LINK_ID INTO :VERSION_;
  IF (VERSION_ IS DISTINCT FROM CURRENT_TRANSACTION) THEN
    INSERT INTO ZQ_UNLINKED (LINK_RID) VALUES (:LINK_RID);
END^

-- A user's registration goes only with nothing left naming it: its rows
-- and the links from it and to it are removed first (as the program does,
-- in the same transaction), so no row or link of anyone's comes to name
-- nothing. Rows of the record and links from it stamp the registration, so
-- one committed after a snapshot began meets the delete as a conflict; a
-- link to it from another record does not, so outside read committed the
-- links to it are also counted as committed now, less those this
-- transaction removed. Table stability that has written the links' table
-- keeps it to itself, so that count cannot be read: the record is refused
-- then (its links are removed in one transaction, the record in the next).
CREATE OR ALTER PROCEDURE ZQ_RECORD_GOES (RID NUMERIC(18,0))
AS
DECLARE VARIABLE NAMED_BY VARCHAR(63);
DECLARE VARIABLE NOW_LINKS INTEGER = 0;
DECLARE VARIABLE REMOVED INTEGER = 0;
BEGIN
  EXECUTE PROCEDURE ZQ_RECORD_NAMED(RID) RETURNING_VALUES :NAMED_BY;
  IF (NAMED_BY IS NULL AND RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') <> 'READ COMMITTED') THEN
  BEGIN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE LINK_REG_ID = :RID INTO :NOW_LINKS;
      WHEN GDSCODE lock_conflict, GDSCODE lock_timeout, GDSCODE deadlock DO
        EXCEPTION ZQ_RECORD_RIGHTS 'The links others made to the record ' || ZQ_RECORD_TEXT(RID) || ' cannot be read inside this '
          || 'transaction, which holds the table of links: remove the links in one transaction and the record in '
          || 'the next.';
    END
    SELECT COUNT(*) FROM ZQ_UNLINKED WHERE LINK_RID = :RID INTO :REMOVED;
    IF (NOW_LINKS > REMOVED) THEN
      NAMED_BY = 'OBJECT_RELATION2';
  END
  IF (NAMED_BY IS NOT NULL) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || ZQ_RECORD_TEXT(RID) || ' is still named by a row of ' || NAMED_BY
      || ': its rows and the links to it are removed before the record.';
END^

-- After the journal's trigger (position 0), which sets CREATE_TIME.
CREATE OR ALTER TRIGGER ZQR_63_BIUD FOR REGISTRATION
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE STAMP SMALLINT;
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
DECLARE VARIABLE MEMBER SMALLINT = 0;
DECLARE VARIABLE UNUSED SMALLINT;
DECLARE VARIABLE ACCESS_COLUMNS SMALLINT = 0;
DECLARE VARIABLE DATA_COLUMNS SMALLINT = 0;
DECLARE VARIABLE KIND_COLUMNS SMALLINT = 0;
DECLARE VARIABLE REASON SMALLINT = 0;
DECLARE VARIABLE EXPECTED VARCHAR(255);
DECLARE VARIABLE NEW_VERSION SMALLINT = 1;
BEGIN
  IF (INSERTING) THEN
  BEGIN
    -- The server's time and a version of its own, whatever the client gave.
    NEW.DATA_CHANGE = COALESCE(NEW.CREATE_TIME, CAST('NOW' AS TIMESTAMP));
    NEW.DATA_VERSION = GEN_ID(ZQ_VERSION, 1);
    NEW.DATA_CHANGE_LOGIN = CURRENT_USER;
    EXECUTE PROCEDURE ZQ_NEW_REGISTRATION(NEW.ID, NEW.REG_ID, NEW."TABLE", NEW.OID, NEW.OTYPE, NEW.CREATOR, NEW.OWNERU,
      NEW.OWNERG);
    EXIT;
  END
  -- The version a save started from, or a later one of its own.
  EXPECTED = RDB$GET_CONTEXT('USER_SESSION', 'ZQ_EXPECT_' || OLD.ID);
  IF (EXPECTED IS NOT NULL) THEN
    EXECUTE PROCEDURE ZQ_AS_EXPECTED(OLD.ID, EXPECTED, OLD.DATA_VERSION, OLD.DATA_CHANGE, OLD.DATA_CHANGE_LOGIN);
  IF (UPDATING) THEN
  BEGIN
    STAMP = NULL;
    SELECT FIRST 1 CHECKED FROM ZQ_STAMPING WHERE RID = OLD.ID INTO :STAMP;
    IF (STAMP IS NOT NULL) THEN
    BEGIN
      -- The server's own stamp changes DATA_CHANGE and nothing else.
      NEW.ID = OLD.ID;
      NEW.REG_ID = OLD.REG_ID;
      NEW.LINK_REG_ID = OLD.LINK_REG_ID;
      NEW."TABLE" = OLD."TABLE";
      NEW.DEFAULT_LANGUAGE = OLD.DEFAULT_LANGUAGE;
      NEW.OWNER = OLD.OWNER;
      NEW.OWNER_PENDING = OLD.OWNER_PENDING;
      NEW.OTYPE = OLD.OTYPE;
      NEW.OID = OLD.OID;
      NEW.CREATOR = OLD.CREATOR;
      NEW.OWNERU = OLD.OWNERU;
      NEW.OWNERG = OLD.OWNERG;
      NEW.UMASK = OLD.UMASK;
      NEW."TYPE" = OLD."TYPE";
      DATA_COLUMNS = STAMP;
    END
    ELSE
    BEGIN
      -- The program writes 0 and empty texts as NULL: those are no change.
      IF (COALESCE(NEW.OWNERU, 0) <> COALESCE(OLD.OWNERU, 0) OR COALESCE(NEW.OWNERG, 0) <> COALESCE(OLD.OWNERG, 0)
          OR COALESCE(NEW.UMASK, 0) <> COALESCE(OLD.UMASK, 0) OR COALESCE(NEW.OWNER, 0) <> COALESCE(OLD.OWNER, 0)
          OR NEW.OWNER_PENDING IS DISTINCT FROM OLD.OWNER_PENDING
          OR COALESCE(NEW."TYPE", 0) <> COALESCE(OLD."TYPE", 0)) THEN
        ACCESS_COLUMNS = 1;
      -- Marking a record deleted deletes it (ZQR_63_EXISTS): the data right too.
      IF (BIN_AND(COALESCE(NEW."TYPE", 0), 3) <> 0 AND BIN_AND(COALESCE(OLD."TYPE", 0), 3) = 0) THEN
        DATA_COLUMNS = 1;
      -- The record's kind, number, RID text and creator are kept as the
      -- record was made (a number or text given up would be free for a
      -- record of another kind, one taken spoils another's new record).
      -- Texts are compared exactly: a blank added is a change.
      IF (ZQ_TEXT_DIFFERS(COALESCE(NEW."TABLE", ''), COALESCE(OLD."TABLE", '')) = 1 OR NEW.OTYPE IS DISTINCT FROM OLD.OTYPE
          OR COALESCE(NEW.OID, 0) <> COALESCE(OLD.OID, 0) OR COALESCE(NEW.CREATOR, 0) <> COALESCE(OLD.CREATOR, 0)
          OR NEW.ID IS DISTINCT FROM OLD.ID OR ZQ_TEXT_DIFFERS(NEW.REG_ID, OLD.REG_ID) = 1) THEN
        KIND_COLUMNS = 1;
      IF (KIND_COLUMNS = 1
          OR ZQ_TEXT_DIFFERS(COALESCE(NEW.LINK_REG_ID, ''), COALESCE(OLD.LINK_REG_ID, '')) = 1
          OR COALESCE(NEW.DEFAULT_LANGUAGE, 0) <> COALESCE(OLD.DEFAULT_LANGUAGE, 0)) THEN
        DATA_COLUMNS = 1;
      -- A write that changes nothing (a save taking the record's row back)
      -- keeps the version, and asks for the data right like any other.
      IF (ACCESS_COLUMNS = 0 AND DATA_COLUMNS = 0 AND OLD.DATA_CHANGE IS NOT NULL) THEN
      BEGIN
        NEW.DATA_CHANGE = OLD.DATA_CHANGE;
        NEW.DATA_VERSION = OLD.DATA_VERSION;
        NEW.DATA_CHANGE_LOGIN = OLD.DATA_CHANGE_LOGIN;
        NEW_VERSION = 0;
      END
      IF (ACCESS_COLUMNS = 0) THEN
        DATA_COLUMNS = 1;
    END
    IF (NEW_VERSION = 1) THEN
    BEGIN
      NEW.DATA_CHANGE = CAST('NOW' AS TIMESTAMP);
      NEW.DATA_VERSION = GEN_ID(ZQ_VERSION, 1);
      NEW.DATA_CHANGE_LOGIN = CURRENT_USER;
    END
  END
  ELSE
    DATA_COLUMNS = 1;

  -- An unchecked stamp asks for nothing. Who writes, and whether he is in
  -- the record's group, is one look.
  IF (ACCESS_COLUMNS = 1 OR DATA_COLUMNS = 1) THEN
    EXECUTE PROCEDURE ZQ_WRITER_WHO(NULLIF(OLD.OWNERG, 0), NULL, NULL)
      RETURNING_VALUES :USR, :DBID, :MEMBER, :UNUSED, :UNUSED, :UNUSED;
  IF (USR IS NOT NULL AND USR <> -1) THEN
  BEGIN
    IF (ACCESS_COLUMNS = 1) THEN
      REASON = ZQ_MAY_CHANGE(1, USR, DBID, MEMBER, OLD.OWNER, OLD.OWNERU, OLD.OWNERG, OLD.UMASK, OLD."TYPE", OLD.OID);
    IF (REASON = 0 AND DATA_COLUMNS = 1) THEN
      REASON = ZQ_MAY_CHANGE(0, USR, DBID, MEMBER, OLD.OWNER, OLD.OWNERU, OLD.OWNERG, OLD.UMASK, OLD."TYPE", OLD.OID);
    IF (REASON = 0 AND KIND_COLUMNS = 1) THEN
      REASON = 4;
    IF (REASON <> 0) THEN
      EXECUTE PROCEDURE ZQ_REFUSE(REASON);
    -- A record goes to a user or group that exists, not to a deleted user.
    IF (UPDATING AND ACCESS_COLUMNS = 1) THEN
      EXECUTE PROCEDURE ZQ_NEW_OWNERS(USR, IIF(COALESCE(NEW.OWNERU, 0) <> COALESCE(OLD.OWNERU, 0), NEW.OWNERU, NULL),
                                      IIF(COALESCE(NEW.OWNERG, 0) <> COALESCE(OLD.OWNERG, 0), NEW.OWNERG, NULL));
    IF (DELETING) THEN
      EXECUTE PROCEDURE ZQ_RECORD_GOES(OLD.ID);
  END
  -- Nobody's write leaves a link naming nothing (the links' key holds that
  -- against others' unfinished links too): the administrator hears it in
  -- these words where the links are his to see.
  IF (USR = -1) THEN
  BEGIN
    IF (DELETING) THEN
    BEGIN
      IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE LINK_REG_ID = OLD.ID)) THEN
        EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || ZQ_RECORD_TEXT(OLD.ID) || ' is still named by a row of OBJECT_RELATION2: its rows '
          || 'and the links to it are removed before the record.';
    END
    ELSE IF (NEW.ID IS DISTINCT FROM OLD.ID) THEN
      IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE LINK_REG_ID = OLD.ID)) THEN
        EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || ZQ_RECORD_TEXT(OLD.ID) || ' is named by a link: it keeps its number.';
  END
  -- The administrator's new RID text of a record is taken for it as a new
  -- record's is (a user changes none).
  IF (USR = -1 AND KIND_COLUMNS = 1) THEN
    IF (ZQ_TEXT_DIFFERS(NEW.REG_ID, OLD.REG_ID) = 1) THEN
      EXECUTE PROCEDURE ZQ_TAKE_RID(NEW.REG_ID, OLD.ID, 1);
END^

-- A client's own write of a registration (not the stamp, which meets other
-- transactions in ZQ_DATA_CHANGED) takes the row before it is written, once
-- the checks above have passed: a wait for another transaction's lock on it
-- ends in what that was, a change the other committed (with who and when)
-- or his unfinished work holding the record (ZQ_WRITE_MET), where the
-- server's own word would be an update conflict for both. Read committed
-- takes the row as the other committed it, so a version other than the one
-- the write started from is that change, and the write, made from the row
-- before it, is refused.
CREATE OR ALTER TRIGGER ZQR_63_BUD FOR REGISTRATION
ACTIVE BEFORE UPDATE OR DELETE POSITION 20
AS
DECLARE VARIABLE AT_VERSION NUMERIC(18,0);
DECLARE VARIABLE CHANGED TIMESTAMP;
DECLARE VARIABLE LOGIN VARCHAR(63);
BEGIN
  IF (EXISTS (SELECT 1 FROM ZQ_STAMPING WHERE RID = OLD.ID)) THEN
    EXIT;
  SELECT DATA_VERSION, DATA_CHANGE, DATA_CHANGE_LOGIN FROM REGISTRATION WHERE ID = OLD.ID WITH LOCK
    INTO :AT_VERSION, :CHANGED, :LOGIN;
  IF (AT_VERSION IS DISTINCT FROM OLD.DATA_VERSION) THEN
    EXECUTE PROCEDURE ZQ_CHANGED_BY(CHANGED, LOGIN);
  WHEN GDSCODE update_conflict, GDSCODE deadlock DO
    EXECUTE PROCEDURE ZQ_WRITE_MET(OLD.ID, OLD.DATA_VERSION);
END^

-- What this connection's stored writes made of a record (ZQ_OWN_WRITE): a
-- write that moves the version on from where the connection's latest run
-- of writes of the record ended goes on with that run; any other starts a
-- new one (the run before ended with another's change, and no version of
-- it comes back), noting who made the version it starts from and when. An after trigger runs only once the row is stored, and a
-- rollback undoes the note with the write: a write that waited and failed,
-- or was undone, notes nothing.
CREATE OR ALTER TRIGGER ZQR_63_AU FOR REGISTRATION
ACTIVE AFTER UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (DELETING) THEN
  BEGIN
    DELETE FROM ZQ_OWN_WRITE WHERE RID = OLD.ID;
    EXIT;
  END
  IF (NEW.DATA_VERSION = OLD.DATA_VERSION) THEN
    EXIT;
  UPDATE ZQ_OWN_WRITE SET TO_VERSION = NEW.DATA_VERSION WHERE RID = OLD.ID AND TO_VERSION = OLD.DATA_VERSION;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    DELETE FROM ZQ_OWN_WRITE WHERE RID = OLD.ID;
    INSERT INTO ZQ_OWN_WRITE (RID, FROM_VERSION, TO_VERSION, FROM_CHANGE, FROM_LOGIN)
      VALUES (OLD.ID, OLD.DATA_VERSION, NEW.DATA_VERSION, OLD.DATA_CHANGE, OLD.DATA_CHANGE_LOGIN);
  END
END^

-- A record this transaction deletes the program's way, marked deleted with
-- the data right (ZQR_63_BIUD): noted in ZQ_DELETING, so that its rows and
-- the links naming it go without another check and without stamping the
-- records at their other ends (a colleague's note whose link to it goes is
-- not changed by him), and the links to it and from it go now, those a
-- colleague committed while the deletion ran included. A link removed
-- meanwhile by its writer is gone already; one another transaction still
-- holds refuses the deletion (held up).
CREATE OR ALTER PROCEDURE ZQ_DELETION_BEGINS (RID NUMERIC(18,0))
AS
DECLARE VARIABLE L NUMERIC(18,0);
BEGIN
  UPDATE OR INSERT INTO ZQ_DELETING (RID) VALUES (:RID) MATCHING (RID);
  FOR SELECT ID FROM OBJECT_RELATION2 WHERE LINK_REG_ID = :RID OR REG_ID = :RID INTO :L DO
  BEGIN
    DELETE FROM OBJECT_RELATION2 WHERE ID = :L;
    WHEN ANY DO
      IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE ID = :L)) THEN
        EXCEPTION;
  END
END^

-- The records there are (ZQ_RECORD_EXISTS, steps/010), which the links'
-- key refers to: a row comes with a registration and goes with it (moves
-- with an administrator's new number); a change of the record leaves it
-- alone, so that a new link waits for nobody's unfinished change of the
-- record it names, only for its making or its deletion. The program's
-- deletion keeps the registration (its number and RID text name no other
-- record) and marks it deleted first: the links naming it go then
-- (ZQ_DELETION_BEGINS) and the record with them, so a colleague's link to
-- it made meanwhile waits for the deletion and is refused when it commits,
-- and one committed before is taken along; his row of it or link from it
-- waits at the registration and finds the record gone (ZQ_DATA_CHANGED).
-- Its own rows go after. A user marked deleted, whose rows still name him
-- (kept by name), stays among the records there are while anything names
-- him.
CREATE OR ALTER TRIGGER ZQR_63_EXISTS FOR REGISTRATION
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 5
AS
DECLARE VARIABLE NAMED_BY VARCHAR(63);
DECLARE VARIABLE GONE SMALLINT = 0;
BEGIN
  IF (INSERTING) THEN
    INSERT INTO ZQ_RECORD_EXISTS (ID) VALUES (NEW.ID);
  ELSE IF (DELETING) THEN
    DELETE FROM ZQ_RECORD_EXISTS WHERE ID = OLD.ID;
  ELSE IF (NEW.ID IS DISTINCT FROM OLD.ID
           OR BIN_AND(COALESCE(NEW."TYPE", 0), 3) <> BIN_AND(COALESCE(OLD."TYPE", 0), 3)) THEN
  BEGIN
    IF (BIN_AND(COALESCE(NEW."TYPE", 0), 3) <> 0) THEN
    BEGIN
      IF (EXISTS (SELECT 1 FROM ATABLE WHERE ID = NEW.OID AND TRIM(NAME) = 'AUSER')) THEN
      BEGIN
        EXECUTE PROCEDURE ZQ_RECORD_NAMED(NEW.ID) RETURNING_VALUES :NAMED_BY;
        GONE = IIF(NAMED_BY IS NULL, 1, 0);
      END
      ELSE
      BEGIN
        IF (BIN_AND(COALESCE(OLD."TYPE", 0), 3) = 0) THEN
          EXECUTE PROCEDURE ZQ_DELETION_BEGINS(NEW.ID);
        GONE = 1;
      END
    END
    IF (NEW.ID IS DISTINCT FROM OLD.ID OR GONE = 1) THEN
      DELETE FROM ZQ_RECORD_EXISTS WHERE ID = OLD.ID;
    IF (GONE = 0 AND NOT EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = NEW.ID)) THEN
      INSERT INTO ZQ_RECORD_EXISTS (ID) VALUES (NEW.ID);
  END
END^

-- A user's new row of TABLE_NAME at a number the sequence "GLOBAL" did not
-- give his connection (NEW_ROW 1, ID its number), or a row's number changed
-- (NEW_ROW 0, ID its number before): refused for every login but the
-- administrator and SYSDBA, whose numbers are their own affair. A number
-- not given out yet is a colleague's to come, one given to another
-- connection that connection's next row's, and one given up is free for
-- another's row: taking any would fail a colleague's insert on the key.
CREATE OR ALTER PROCEDURE ZQ_ROW_NUMBER (TABLE_NAME VARCHAR(63), ID NUMERIC(18,0), NEW_ROW SMALLINT)
AS
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
BEGIN
  EXECUTE PROCEDURE ZQ_WRITER RETURNING_VALUES :USR, :DBID;
  IF (USR = -1) THEN
    EXIT;
  IF (NEW_ROW = 1) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The row number ' || COALESCE(ID, 0) || ' of ' || TABLE_NAME || ' was not given to this '
      || 'connection by the database: a new row takes its number from NEXTVAL or leaves it empty.';
  EXCEPTION ZQ_RECORD_RIGHTS 'The row ' || ID || ' of ' || TABLE_NAME || ' keeps its number.';
END^

-- Every ATABLE table with a numeric REG_ID column but REGISTRATION gets
-- ZQR_<id>_BIUD, which stamps the record of the row it writes (both records
-- when an update moves the row to another one); for user-space tables every
-- write is checked on the way (an insert without a record is not). A row
-- that belongs to a row of another table takes that row's REG_ID first.
-- OBJECT_RELATION2 checks its links itself. First of all, a new row's
-- number is one the sequence gave the connection (ZQ_WAS_GIVEN: from
-- NEXTVAL, or filled by the journal's trigger ZQJ_<id>_BIU, position 0,
-- which runs before this one and notes it), and a row keeps its number
-- (ZQ_ROW_NUMBER); the test costs a write one look into the connection's
-- runs of numbers.
EXECUTE BLOCK
AS
  DECLARE VARIABLE TID NUMERIC(18,0);
  DECLARE VARIABLE TNAME VARCHAR(63);
  DECLARE VARIABLE TTYPE INTEGER;
  DECLARE VARIABLE Q VARCHAR(130);
  DECLARE VARIABLE TRG VARCHAR(63);
  DECLARE VARIABLE C VARCHAR(1);
  DECLARE VARIABLE OWNING VARCHAR(63);
  DECLARE VARIABLE OWNING_COLUMN VARCHAR(63);
  DECLARE VARIABLE OWNING_PAIR VARCHAR(127);
  DECLARE VARIABLE DECLARATIONS VARCHAR(200);
  DECLARE VARIABLE NUMBERS VARCHAR(500);
  DECLARE VARIABLE BODY VARCHAR(2000);
BEGIN
  FOR SELECT a.ID, TRIM(a.NAME), COALESCE(a."TYPE", 0) FROM ATABLE a
      JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
      JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0 AND TRIM(a.NAME) <> 'REGISTRATION'
      ORDER BY a.ID INTO :TID, :TNAME, :TTYPE DO
  BEGIN
    Q = '"' || REPLACE(TNAME, '"', '""') || '"';
    TRG = 'ZQR_' || CAST(TID AS VARCHAR(20)) || '_BIUD';
    DECLARATIONS = '';
    NUMBERS = ' IF (INSERTING) THEN BEGIN IF (ZQ_WAS_GIVEN(NEW.ID) = 0) THEN'
      || '   EXECUTE PROCEDURE ZQ_ROW_NUMBER(''' || REPLACE(TNAME, '''', '''''') || ''', NEW.ID, 1); END'
      || ' ELSE IF (UPDATING) THEN IF (NEW.ID IS DISTINCT FROM OLD.ID) THEN'
      || '   EXECUTE PROCEDURE ZQ_ROW_NUMBER(''' || REPLACE(TNAME, '''', '''''') || ''', OLD.ID, 0);';
    -- The rows that belong to a row of another table: TABLE.COLUMN naming it.
    OWNING_PAIR = DECODE(TNAME, 'STRING_LOCAL', 'STRING.STRING', 'STRING_LOCAL2', 'STRING2.STRING',
                         'TRANSLATION_LOCAL', 'TRANSLATION.TRANSLATION', 'OPPORTUNITY_PRODUCT', 'OPPORTUNITY.OPPORTUNITY',
                         'TASK_RECURRENCE', 'TASK.TASK');
    OWNING = SUBSTRING(OWNING_PAIR FROM 1 FOR POSITION('.' IN OWNING_PAIR) - 1);
    OWNING_COLUMN = SUBSTRING(OWNING_PAIR FROM POSITION('.' IN OWNING_PAIR) + 1);
    IF (OWNING IS NOT NULL AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                                           WHERE RDB$RELATION_NAME = :TNAME AND RDB$FIELD_NAME = :OWNING_COLUMN)) THEN
      OWNING = NULL;
    IF (OWNING IS NOT NULL AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                                           WHERE RDB$RELATION_NAME = :OWNING AND RDB$FIELD_NAME = 'REG_ID')) THEN
      OWNING = NULL;
    -- A link removed by the right on its far end alone (the record it names
    -- goes, or its owner unlinks it) leaves the record it starts from
    -- unstamped: the removal waits for nobody's work on that record.
    IF (TNAME = 'OBJECT_RELATION2') THEN
    BEGIN
      DECLARATIONS = ' DECLARE VARIABLE BY_FAR_END SMALLINT = 0;';
      BODY = ' IF (NOT DELETING) THEN EXECUTE PROCEDURE ZQ_LINK_CHECK(NEW.REG_ID, NEW.LINK_REG_ID, NEW.REL_INDEX, 1)'
        || '   RETURNING_VALUES :BY_FAR_END;'
        || ' IF (NOT INSERTING) THEN EXECUTE PROCEDURE ZQ_LINK_CHECK(OLD.REG_ID, OLD.LINK_REG_ID, NULL, 0)'
        || '   RETURNING_VALUES :BY_FAR_END;'
        || ' IF (DELETING) THEN EXECUTE PROCEDURE ZQ_UNLINKING(OLD.ID, OLD.LINK_REG_ID);'
        || ' ELSE IF (UPDATING) THEN IF (NEW.LINK_REG_ID IS DISTINCT FROM OLD.LINK_REG_ID) THEN'
        || '   EXECUTE PROCEDURE ZQ_UNLINKING(OLD.ID, OLD.LINK_REG_ID);'
        || ' IF (DELETING) THEN BEGIN IF (BY_FAR_END = 0) THEN EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 2); END'
        || ' ELSE BEGIN'
        || '   EXECUTE PROCEDURE ZQ_DATA_CHANGED(NEW.REG_ID, 0);'
        || '   IF (UPDATING) THEN IF (OLD.REG_ID IS DISTINCT FROM NEW.REG_ID) THEN'
        || '     EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 2);'
        || ' END';
    END
    ELSE
    BEGIN
      C = IIF(BIN_AND(TTYPE, 64) <> 0, '1', '0');
      -- The rows of a record this transaction deletes go unstamped and
      -- unchecked: its deletion was allowed as a whole (ZQ_DELETING).
      BODY = ' IF (DELETING) THEN BEGIN IF (NOT EXISTS (SELECT 1 FROM ZQ_DELETING WHERE RID = OLD.REG_ID)) THEN'
        || '   EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 2 + ' || C || '); END'
        || ' ELSE BEGIN';
      IF (OWNING IS NOT NULL) THEN
      BEGIN
        DECLARATIONS = ' DECLARE VARIABLE R NUMERIC(18,0); DECLARE VARIABLE FOUND SMALLINT = 0;';
        BODY = BODY
          || ' IF (NEW."' || OWNING_COLUMN || '" IS NOT NULL) THEN BEGIN'
          || '   FOR SELECT REG_ID FROM "' || OWNING || '" WHERE ID = NEW."' || OWNING_COLUMN || '" INTO :R DO'
          || '     FOUND = 1;'
          || '   IF (FOUND = 0 OR NEW.REG_ID IS DISTINCT FROM R) THEN'
          || '     EXECUTE PROCEDURE ZQ_OWNING_RECORD(''' || OWNING || ''', NEW."' || OWNING_COLUMN || '", FOUND,'
          || '       NEW.REG_ID, R) RETURNING_VALUES NEW.REG_ID;'
          || ' END';
      END
      BODY = BODY
        || '   IF (UPDATING) THEN IF (OLD.REG_ID IS DISTINCT FROM NEW.REG_ID) THEN'
        || '     EXECUTE PROCEDURE ZQ_DATA_CHANGED(OLD.REG_ID, 2 + ' || C || ');'
        || '   EXECUTE PROCEDURE ZQ_DATA_CHANGED(NEW.REG_ID, IIF(INSERTING AND COALESCE(NEW.REG_ID, 0) = 0, 0, '
        || C || '));'
        || ' END';
    END
    EXECUTE STATEMENT 'CREATE OR ALTER TRIGGER ' || TRG || ' FOR ' || Q
      || ' ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 10 AS' || DECLARATIONS || ' BEGIN' || NUMBERS || BODY
      || ' END';
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION ZQ_WAS_GIVEN TO TRIGGER ' || TRG;
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_ROW_NUMBER TO TRIGGER ' || TRG;
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_DATA_CHANGED TO TRIGGER ' || TRG;
    EXECUTE STATEMENT 'GRANT SELECT ON ZQ_DELETING TO TRIGGER ' || TRG;
    IF (OWNING IS NOT NULL) THEN
    BEGIN
      EXECUTE STATEMENT 'GRANT SELECT ON "' || OWNING || '" TO TRIGGER ' || TRG;
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_OWNING_RECORD TO TRIGGER ' || TRG;
    END
    IF (TNAME = 'OBJECT_RELATION2') THEN
    BEGIN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_LINK_CHECK TO TRIGGER ' || TRG;
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ZQ_UNLINKING TO TRIGGER ' || TRG;
    END
  END
END^

-- ZQ_RECORD_NAMED with every table whose rows name a record by REG_ID, and
-- the links to it.
EXECUTE BLOCK
AS
  DECLARE VARIABLE TNAME VARCHAR(63);
  DECLARE VARIABLE Q VARCHAR(130);
  DECLARE VARIABLE BODY VARCHAR(32000) = '';
BEGIN
  FOR SELECT TRIM(a.NAME) FROM ATABLE a
      JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
      JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0 AND TRIM(a.NAME) <> 'REGISTRATION'
      ORDER BY a.ID INTO :TNAME DO
  BEGIN
    Q = '"' || REPLACE(TNAME, '"', '""') || '"';
    BODY = BODY || ' IF (EXISTS (SELECT 1 FROM ' || Q || ' WHERE REG_ID = :RID)) THEN BEGIN NAMED_BY = '''
      || REPLACE(TNAME, '''', '''''') || '''; EXIT; END';
  END
  EXECUTE STATEMENT 'CREATE OR ALTER PROCEDURE ZQ_RECORD_NAMED (RID NUMERIC(18,0)) RETURNS (NAMED_BY VARCHAR(63)) AS'
    || ' BEGIN NAMED_BY = NULL;' || BODY
    || ' IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE LINK_REG_ID = :RID)) THEN NAMED_BY = ''OBJECT_RELATION2''; END';
  FOR SELECT TRIM(a.NAME) FROM ATABLE a
      JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = TRIM(a.NAME) AND rf.RDB$FIELD_NAME = 'REG_ID'
      JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      WHERE f.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(f.RDB$FIELD_SCALE, 0) = 0 AND TRIM(a.NAME) <> 'REGISTRATION'
      INTO :TNAME DO
    EXECUTE STATEMENT 'GRANT SELECT ON "' || REPLACE(TNAME, '"', '""') || '" TO PROCEDURE ZQ_RECORD_NAMED';
END^

-- What older databases had and nothing calls any more (dependents first):
-- the routines the rule read users, groups and rights with before it read
-- them all at one look, the hold of a link's records, the check of a new
-- record before it took the RID text too, the numbers of
-- deleted records, which ZQ_RECORD_NUMBER holds now with every other number
-- given to a record (its step copied them), and the versions that were
-- times (pushed ahead of the clock) with the connection that wrote a
-- registration last, which the tokens of ZQ_VERSION and ZQ_OWN_WRITE
-- replace.
EXECUTE BLOCK
AS
  DECLARE VARIABLE NAME_ VARCHAR(63);
BEGIN
  FOR SELECT NAME_ FROM (SELECT 1 AS N, 'ZQ_LINK_WRITE' AS NAME_ FROM RDB$DATABASE
                         UNION ALL SELECT 2, 'ZQ_LINK_CHANGE' FROM RDB$DATABASE
                         UNION ALL SELECT 3, 'ZQ_LINK_ENDS' FROM RDB$DATABASE
                         UNION ALL SELECT 4, 'ZQ_HOLD_RECORD' FROM RDB$DATABASE
                         UNION ALL SELECT 5, 'ZQ_OWNERS' FROM RDB$DATABASE
                         UNION ALL SELECT 6, 'ZQ_OWNERS_NOW' FROM RDB$DATABASE
                         UNION ALL SELECT 7, 'ZQ_LOGIN' FROM RDB$DATABASE
                         UNION ALL SELECT 8, 'ZQ_LOGIN_NOW' FROM RDB$DATABASE
                         UNION ALL SELECT 9, 'ZQ_NEW_RECORD' FROM RDB$DATABASE) ORDER BY N INTO :NAME_ DO
    IF (EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NAME_)) THEN
      EXECUTE STATEMENT 'DROP PROCEDURE ' || NAME_;
  IF (EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'ZQ_RECORD_RIGHT')) THEN
    EXECUTE STATEMENT 'DROP FUNCTION ZQ_RECORD_RIGHT';
  IF (EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'ZQ_NEXT_VERSION')) THEN
    EXECUTE STATEMENT 'DROP FUNCTION ZQ_NEXT_VERSION';
  IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
              WHERE RDB$RELATION_NAME = 'REGISTRATION' AND RDB$FIELD_NAME = 'WRITER_CONNECTION')) THEN
    EXECUTE STATEMENT 'ALTER TABLE REGISTRATION DROP WRITER_CONNECTION';
  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ZQ_RETIRED_RECORD')) THEN
    EXECUTE STATEMENT 'DROP TABLE ZQ_RETIRED_RECORD';
END^

SET TERM ; ^

-- What the routines and triggers read and write, granted to them (a user's
-- own grants are not needed for the checks). ZQ_STAMPING, ZQ_RECORD_NUMBER,
-- ZQ_RECORD_RID, ZQ_UNLINKED, ZQ_RECORD_EXISTS and the sequence ZQ_VERSION
-- are granted to nothing else; the logins read ZQ_OWN_WRITE (their
-- connection's rows).
GRANT SELECT ON AOPTION TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT ON AUSER TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT ON REGISTRATION TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT ON AUSER_GROUP TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT ON AUSER_OBJECT TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT ON AGROUP TO PROCEDURE ZQ_WHO_NOW;
GRANT SELECT, UPDATE ON REGISTRATION TO PROCEDURE ZQ_REGISTRATION_NOW;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_REGISTRATION_NOW;
GRANT EXECUTE ON PROCEDURE ZQ_WHO_NOW TO PROCEDURE ZQ_WHO;
GRANT EXECUTE ON PROCEDURE ZQ_REGISTRATION_NOW TO PROCEDURE ZQ_WHO;
GRANT EXECUTE ON PROCEDURE ZQ_WHO TO PROCEDURE ZQ_WRITER_WHO;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_WRITER_WHO;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER_WHO TO PROCEDURE ZQ_WRITER;
GRANT SELECT ON ATABLE TO FUNCTION ZQ_MAY_CHANGE;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_REFUSE;
GRANT SELECT, INSERT ON ZQ_RECORD_RID TO PROCEDURE ZQ_TAKE_RID;
GRANT USAGE ON EXCEPTION ZQ_RECORD_TAKEN TO PROCEDURE ZQ_TAKE_RID;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER_WHO TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT SELECT ON ATABLE TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT SELECT ON OBJECT_TYPE TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT EXECUTE ON FUNCTION ZQ_WAS_GIVEN TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT SELECT, INSERT ON ZQ_RECORD_NUMBER TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT EXECUTE ON PROCEDURE ZQ_TAKE_RID TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT USAGE ON EXCEPTION ZQ_RECORD_TAKEN TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER TO PROCEDURE ZQ_ROW_NUMBER;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_ROW_NUMBER;
GRANT SELECT ON OBJECT_RELATION2 TO PROCEDURE ZQ_UNLINKING;
GRANT INSERT ON ZQ_UNLINKED TO PROCEDURE ZQ_UNLINKING;
GRANT EXECUTE ON PROCEDURE ZQ_RECORD_NAMED TO PROCEDURE ZQ_RECORD_GOES;
GRANT SELECT ON OBJECT_RELATION2 TO PROCEDURE ZQ_RECORD_GOES;
GRANT SELECT ON ZQ_UNLINKED TO PROCEDURE ZQ_RECORD_GOES;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_RECORD_GOES;
GRANT USAGE ON EXCEPTION ZQ_RECORD_CHANGED TO PROCEDURE ZQ_CHANGED_BY;
GRANT EXECUTE ON PROCEDURE ZQ_CHANGED_BY TO PROCEDURE ZQ_AS_EXPECTED;
GRANT SELECT ON ZQ_OWN_WRITE TO PROCEDURE ZQ_AS_EXPECTED;
GRANT SELECT ON REGISTRATION TO PROCEDURE ZQ_WRITE_MET;
GRANT EXECUTE ON PROCEDURE ZQ_CHANGED_BY TO PROCEDURE ZQ_WRITE_MET;
GRANT USAGE ON EXCEPTION ZQ_RECORD_CHANGED TO PROCEDURE ZQ_WRITE_MET;
GRANT SELECT ON REGISTRATION TO PROCEDURE ZQ_HELD;
GRANT USAGE ON EXCEPTION ZQ_RECORD_HELD TO PROCEDURE ZQ_HELD;
GRANT EXECUTE ON PROCEDURE ZQ_HELD TO PROCEDURE ZQ_WRITE_MET;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER TO PROCEDURE ZQ_DATA_CHANGED;
GRANT EXECUTE ON PROCEDURE ZQ_AS_EXPECTED TO PROCEDURE ZQ_DATA_CHANGED;
GRANT EXECUTE ON PROCEDURE ZQ_WRITE_MET TO PROCEDURE ZQ_DATA_CHANGED;
GRANT EXECUTE ON PROCEDURE ZQ_HELD TO PROCEDURE ZQ_DATA_CHANGED;
GRANT SELECT, UPDATE ON REGISTRATION TO PROCEDURE ZQ_DATA_CHANGED;
GRANT SELECT, INSERT, UPDATE ON ZQ_STAMPING TO PROCEDURE ZQ_DATA_CHANGED;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_DATA_CHANGED;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_WHO TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_REGISTRATION_NOW TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON FUNCTION ZQ_MAY_CHANGE TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_REFUSE TO PROCEDURE ZQ_LINK_CHECK;
GRANT SELECT ON OBJECT_RELATION_ALLOW TO PROCEDURE ZQ_LINK_CHECK;
GRANT SELECT ON ATABLE TO PROCEDURE ZQ_LINK_CHECK;
GRANT SELECT ON REGISTRATION TO PROCEDURE ZQ_LINK_CHECK;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER TO PROCEDURE ZQ_OWNING_RECORD;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_OWNING_RECORD;
GRANT EXECUTE ON PROCEDURE ZQ_WHO TO PROCEDURE ZQ_NEW_OWNERS;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_NEW_OWNERS;
GRANT EXECUTE ON PROCEDURE ZQ_NEW_REGISTRATION TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON FUNCTION ZQ_TEXT_DIFFERS TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON FUNCTION ZQ_TEXT_DIFFERS TO PROCEDURE ZQ_NEW_REGISTRATION;
GRANT EXECUTE ON PROCEDURE ZQ_TAKE_RID TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON PROCEDURE ZQ_RECORD_GOES TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON PROCEDURE ZQ_NEW_OWNERS TO TRIGGER ZQR_63_BIUD;
GRANT SELECT ON ZQ_STAMPING TO TRIGGER ZQR_63_BIUD;
GRANT SELECT ON OBJECT_RELATION2 TO TRIGGER ZQR_63_BIUD;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER_WHO TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON PROCEDURE ZQ_REFUSE TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON FUNCTION ZQ_MAY_CHANGE TO TRIGGER ZQR_63_BIUD;
GRANT USAGE ON SEQUENCE ZQ_VERSION TO TRIGGER ZQR_63_BIUD;
GRANT EXECUTE ON PROCEDURE ZQ_AS_EXPECTED TO TRIGGER ZQR_63_BIUD;
GRANT SELECT, UPDATE ON REGISTRATION TO TRIGGER ZQR_63_BUD;
GRANT SELECT ON ZQ_STAMPING TO TRIGGER ZQR_63_BUD;
GRANT EXECUTE ON PROCEDURE ZQ_WRITE_MET TO TRIGGER ZQR_63_BUD;
GRANT EXECUTE ON PROCEDURE ZQ_CHANGED_BY TO TRIGGER ZQR_63_BUD;
GRANT SELECT, INSERT, UPDATE, DELETE ON ZQ_OWN_WRITE TO TRIGGER ZQR_63_AU;
GRANT SELECT, INSERT, DELETE ON ZQ_RECORD_EXISTS TO TRIGGER ZQR_63_EXISTS;
GRANT EXECUTE ON PROCEDURE ZQ_RECORD_NAMED TO TRIGGER ZQR_63_EXISTS;
GRANT SELECT ON ATABLE TO TRIGGER ZQR_63_EXISTS;
GRANT EXECUTE ON PROCEDURE ZQ_DELETION_BEGINS TO TRIGGER ZQR_63_EXISTS;
GRANT SELECT, INSERT, UPDATE ON ZQ_DELETING TO PROCEDURE ZQ_DELETION_BEGINS;
GRANT SELECT, DELETE ON OBJECT_RELATION2 TO PROCEDURE ZQ_DELETION_BEGINS;
GRANT SELECT ON ZQ_DELETING TO PROCEDURE ZQ_LINK_CHECK;
GRANT SELECT ON ZQ_RECORD_EXISTS TO PROCEDURE ZQ_DATA_CHANGED;
GRANT SELECT ON REGISTRATION TO FUNCTION ZQ_RECORD_TEXT;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO PROCEDURE ZQ_REGISTRATION_NOW;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO PROCEDURE ZQ_LINK_CHECK;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO PROCEDURE ZQ_RECORD_GOES;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO PROCEDURE ZQ_DATA_CHANGED;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO TRIGGER ZQR_63_BIUD;
GRANT SELECT ON ZQ_RECORD_EXISTS TO PROCEDURE ZQ_RECORD_GONE_NOW;
GRANT EXECUTE ON PROCEDURE ZQ_RECORD_GONE_NOW TO PROCEDURE ZQ_LINK_CHECK;
-- What these routines of older databases read or called themselves is
-- taken back by 970_grants.sql, whoever granted it.
