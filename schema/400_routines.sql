-- Runs on new and existing databases (zqCreateDb --upgrade).
-- Server routines the program's SQL calls. BIN_AND and BIN_OR are built
-- into Firebird; the server function libraries declare theirs in
-- 900_server_functions.sql.

SET TERM ^ ;

-- 1 when the record rID has a link under REL_INDEX on the other side:
-- DIRECTION 0 looks at links starting from it, 1 at links ending at it.
CREATE OR ALTER PROCEDURE HASCHILD (RID NUMERIC(18,0), REL NUMERIC(18,0), DIRECTION INTEGER)
RETURNS (RET INTEGER)
AS
BEGIN
  RET = 0;
  IF (DIRECTION = 0) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE REG_ID = :RID AND REL_INDEX = :REL)) THEN RET = 1;
  END
  ELSE
  BEGIN
    IF (EXISTS (SELECT 1 FROM OBJECT_RELATION2 WHERE LINK_REG_ID = :RID AND REL_INDEX = :REL)) THEN RET = 1;
  END
  SUSPEND;
END^

-- Fills this connection's CONNTMP with the rIDs of every record below RID
-- through REL (FLAG 0 follows links from REG_ID to LINK_REG_ID, FLAG 1 the
-- other way), members of members included. Each record is listed once, so
-- links that run in a circle end the walk.
CREATE OR ALTER PROCEDURE URELTMPFILL (RID NUMERIC(18,0), REL NUMERIC(18,0), FLAG INTEGER)
AS
DECLARE VARIABLE ROUNDS INTEGER = 0;
BEGIN
  DELETE FROM CONNTMP;
  IF (FLAG = 0) THEN
  BEGIN
    INSERT INTO CONNTMP (ID)
      SELECT DISTINCT r.LINK_REG_ID FROM OBJECT_RELATION2 r
      WHERE r.REG_ID = :RID AND r.REL_INDEX = :REL AND r.LINK_REG_ID IS NOT NULL AND r.LINK_REG_ID <> :RID;
    WHILE (ROW_COUNT > 0 AND ROUNDS < 1000) DO
    BEGIN
      ROUNDS = ROUNDS + 1;
      INSERT INTO CONNTMP (ID)
        SELECT DISTINCT r.LINK_REG_ID FROM CONNTMP t
        JOIN OBJECT_RELATION2 r ON r.REG_ID = t.ID AND r.REL_INDEX = :REL
        WHERE r.LINK_REG_ID IS NOT NULL AND r.LINK_REG_ID <> :RID
          AND NOT EXISTS (SELECT 1 FROM CONNTMP x WHERE x.ID = r.LINK_REG_ID);
    END
  END
  ELSE
  BEGIN
    INSERT INTO CONNTMP (ID)
      SELECT DISTINCT r.REG_ID FROM OBJECT_RELATION2 r
      WHERE r.LINK_REG_ID = :RID AND r.REL_INDEX = :REL AND r.REG_ID IS NOT NULL AND r.REG_ID <> :RID;
    WHILE (ROW_COUNT > 0 AND ROUNDS < 1000) DO
    BEGIN
      ROUNDS = ROUNDS + 1;
      INSERT INTO CONNTMP (ID)
        SELECT DISTINCT r.REG_ID FROM CONNTMP t
        JOIN OBJECT_RELATION2 r ON r.LINK_REG_ID = t.ID AND r.REL_INDEX = :REL
        WHERE r.REG_ID IS NOT NULL AND r.REG_ID <> :RID
          AND NOT EXISTS (SELECT 1 FROM CONNTMP x WHERE x.ID = r.REG_ID);
    END
  END
END^

-- The stored text encoding keeps a Latin letter as the byte E1 followed by
-- its ASCII byte; every other character is a pair of other bytes. FOLDLATIN
-- turns the pairs of the small letters a-z into those of A-Z and leaves every
-- other byte alone (UPPER on the bytes would also change the halves of
-- two-byte characters: U+0161 into U+0141). Its result depends on T alone.
-- UPPER changes exactly the bytes a-z, so when every such byte of T follows
-- an E1 byte (no other character holds one: the common case) the fold is
-- UPPER(T), which costs a fraction of the 26 replacements. The SIMILAR TO
-- test looks for a byte a-z at the start or after a byte other than E1; its
-- matcher slows down with the square of the length, so texts longer than a
-- STRING text take the replacements at once.
CREATE OR ALTER FUNCTION FOLDLATIN (T VARCHAR(20050) CHARACTER SET NONE)
RETURNS VARCHAR(20050) CHARACTER SET NONE DETERMINISTIC
AS
BEGIN
  IF (OCTET_LENGTH(T) <= 2050) THEN
    IF (T NOT SIMILAR TO '([a-z]|%[^' || ASCII_CHAR(225) || '][a-z])%') THEN RETURN UPPER(T);
  RETURN REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(T, x'E161', x'E141'), x'E162', x'E142'), x'E163', x'E143'), x'E164', x'E144'), x'E165', x'E145'), x'E166', x'E146'), x'E167', x'E147'), x'E168', x'E148'), x'E169', x'E149'), x'E16A', x'E14A'), x'E16B', x'E14B'), x'E16C', x'E14C'), x'E16D', x'E14D'), x'E16E', x'E14E'), x'E16F', x'E14F'), x'E170', x'E150'), x'E171', x'E151'), x'E172', x'E152'), x'E173', x'E153'), x'E174', x'E154'), x'E175', x'E155'), x'E176', x'E156'), x'E177', x'E157'), x'E178', x'E158'), x'E179', x'E159'), x'E17A', x'E15A');
END^

-- Text search in a multi-language text: the version in language LANG when
-- the text has one, else the original, is matched against PATTERN, a LIKE
-- pattern in the stored text encoding whose %, _ and \ bytes that stand
-- for themselves are escaped with \ (see core/db/LikePattern.h), without
-- regard to the case of the Latin letters a-z. Returns 1 on a match, else 0.
-- The function form serves WHERE conditions, the procedure form (result
-- column RET) the FROM list.
-- A search runs the function once per row, so the row's cost is kept low:
-- one statement reads the version and then the original (UNION ALL keeps
-- that order) and tests the first text it finds, a loop left at that row
-- (no second fetch to prove a single row, which SELECT INTO makes, and no
-- copy of the text into a variable), and the fold runs only for the
-- texts that pass a cheap test first and only where it can change the
-- answer: when neither the text nor the pattern has a byte a-z other than
-- after an E1 byte (tested as in FOLDLATIN), both fold to their UPPER and
-- the cheap test was already the folded one (a call of FOLDLATIN, with its
-- long arguments, costs several times that test). Most often the pattern
-- alone decides, so the text needs no second look: when every letter byte
-- of the pattern (A-Z or a-z) follows an E1 byte, the cheap test is the
-- folded one whatever the text holds. Such a pattern folds to its UPPER;
-- UPPER and the fold of the text differ only at its small-letter bytes that
-- follow no E1 byte, and no byte of the pattern can stand there in a match:
-- a letter byte of the pattern follows an E1 of the pattern, which stands
-- on an E1 of the text, and the folded pattern has no byte a-z; only
-- wildcards stand there, in both tests alike. UPPER on these bytes
-- changes exactly the bytes a-z into A-Z, wherever they stand, and
-- FOLDLATIN changes a subset of those: so UPPER(FOLDLATIN(x)) = UPPER(x),
-- and UPPER never makes or removes a %, _ or \. A text whose folded form
-- matches the folded pattern therefore matches UPPER(PATTERN) after UPPER
-- too; a text that fails that test cannot match and is rejected without
-- folding. The folded test still decides, so "š" (which UPPER would turn
-- into "Ł") never matches "Ł". A version without text counts as none.
CREATE OR ALTER FUNCTION STRINGLIKE (STR NUMERIC(18,0), LANG NUMERIC(18,0), PATTERN VARCHAR(8000) CHARACTER SET NONE)
RETURNS INTEGER
AS
DECLARE VARIABLE R INTEGER;
BEGIN
  FOR SELECT CASE WHEN UPPER(NAME) LIKE UPPER(:PATTERN) ESCAPE '\'
                  THEN CASE WHEN OCTET_LENGTH(:PATTERN) <= 2050
                             AND :PATTERN NOT SIMILAR TO '([A-Za-z]|%[^' || ASCII_CHAR(225) || '][A-Za-z])%' THEN 1
                            WHEN OCTET_LENGTH(:PATTERN) <= 2050
                             AND NAME NOT SIMILAR TO '([a-z]|%[^' || ASCII_CHAR(225) || '][a-z])%'
                             AND :PATTERN NOT SIMILAR TO '([a-z]|%[^' || ASCII_CHAR(225) || '][a-z])%' THEN 1
                            WHEN FOLDLATIN(NAME) LIKE FOLDLATIN(:PATTERN) ESCAPE '\' THEN 1
                            ELSE 0 END
                  ELSE 0 END
      FROM (SELECT NAME FROM STRING_LOCAL WHERE STRING = :STR AND "LANGUAGE" = :LANG AND NAME IS NOT NULL
            UNION ALL SELECT NAME FROM STRING WHERE ID = :STR) INTO :R DO RETURN R;
  RETURN 0;
END^

CREATE OR ALTER FUNCTION STRING2LIKE (STR NUMERIC(18,0), LANG NUMERIC(18,0), PATTERN VARCHAR(8000) CHARACTER SET NONE)
RETURNS INTEGER
AS
DECLARE VARIABLE R INTEGER;
BEGIN
  FOR SELECT CASE WHEN UPPER(NAME) LIKE UPPER(:PATTERN) ESCAPE '\'
                  THEN CASE WHEN OCTET_LENGTH(:PATTERN) <= 2050
                             AND :PATTERN NOT SIMILAR TO '([A-Za-z]|%[^' || ASCII_CHAR(225) || '][A-Za-z])%' THEN 1
                            WHEN OCTET_LENGTH(NAME) <= 2050 AND OCTET_LENGTH(:PATTERN) <= 2050
                             AND NAME NOT SIMILAR TO '([a-z]|%[^' || ASCII_CHAR(225) || '][a-z])%'
                             AND :PATTERN NOT SIMILAR TO '([a-z]|%[^' || ASCII_CHAR(225) || '][a-z])%' THEN 1
                            WHEN FOLDLATIN(NAME) LIKE FOLDLATIN(:PATTERN) ESCAPE '\' THEN 1
                            ELSE 0 END
                  ELSE 0 END
      FROM (SELECT NAME FROM STRING_LOCAL2 WHERE STRING = :STR AND "LANGUAGE" = :LANG AND NAME IS NOT NULL
            UNION ALL SELECT NAME FROM STRING2 WHERE ID = :STR) INTO :R DO RETURN R;
  RETURN 0;
END^

CREATE OR ALTER PROCEDURE STRINGLIKE (STR NUMERIC(18,0), LANG NUMERIC(18,0), PATTERN VARCHAR(8000) CHARACTER SET NONE)
RETURNS (RET INTEGER)
AS
BEGIN
  RET = STRINGLIKE(STR, LANG, PATTERN);
  SUSPEND;
END^

CREATE OR ALTER PROCEDURE STRING2LIKE (STR NUMERIC(18,0), LANG NUMERIC(18,0), PATTERN VARCHAR(8000) CHARACTER SET NONE)
RETURNS (RET INTEGER)
AS
BEGIN
  RET = STRING2LIKE(STR, LANG, PATTERN);
  SUSPEND;
END^

-- Notes that the sequence "GLOBAL" gave this connection the number AVAL
-- (ZQ_GIVEN_NUMBER, a table of the connection): a user registers a record,
-- and writes a new row, only at such a number (ZQ_WAS_GIVEN). A number
-- that follows the last one given extends its run, so a connection that
-- takes its numbers one after another keeps one row. Undone with the
-- transaction that took the number.
CREATE OR ALTER PROCEDURE ZQ_GIVEN (AVAL NUMERIC(18,0))
AS
BEGIN
  UPDATE ZQ_GIVEN_NUMBER SET LAST_NUMBER = :AVAL WHERE LAST_NUMBER = :AVAL - 1;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO ZQ_GIVEN_NUMBER (FIRST_NUMBER, LAST_NUMBER) VALUES (:AVAL, :AVAL);
END^

-- 1 when the sequence "GLOBAL" gave this connection the number AVAL
-- (ZQ_GIVEN_NUMBER): a user takes such a number only, for a new record
-- and for a new row alike. The run that could hold it is the first one
-- ending at or after it.
CREATE OR ALTER FUNCTION ZQ_WAS_GIVEN (AVAL NUMERIC(18,0))
RETURNS SMALLINT
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM (SELECT FIRST 1 FIRST_NUMBER FROM ZQ_GIVEN_NUMBER WHERE LAST_NUMBER >= :AVAL
                             ORDER BY LAST_NUMBER) g
              WHERE g.FIRST_NUMBER <= :AVAL)) THEN
    RETURN 1;
  RETURN 0;
END^

-- NEXTVAL('GLOBAL'): the next row ID (020_nextval.sql), noted as given to
-- this connection.
CREATE OR ALTER PROCEDURE NEXTVAL (SEQ_NAME VARCHAR(31))
RETURNS (AVAL NUMERIC(18,0))
AS
BEGIN
  IF (SEQ_NAME IS DISTINCT FROM 'GLOBAL') THEN
    EXCEPTION ZQ_UNKNOWN_SEQUENCE 'NEXTVAL: unknown sequence ' || COALESCE('''' || SEQ_NAME || '''', 'NULL');
  AVAL = NEXT VALUE FOR "GLOBAL";
  EXECUTE PROCEDURE ZQ_GIVEN(AVAL);
  SUSPEND;
END^

-- A number for a new record, for the program's writer of registrations:
-- taken from "GLOBAL" as every ID is, but one no record had, whose RID text
-- (this database's number * 10^9 + the number's last nine digits, as the
-- program derives it) no record had either (ZQ_RECORD_NUMBER, ZQ_RECORD_RID).
-- Texts repeat every 10^9 numbers, and a run of them may be taken (by the
-- records of earlier numbers, or by records made at old numbers nobody
-- used): the run is counted in one pass and "GLOBAL" moved past it in one
-- step, so no new record waits for a try a number, and the callers after
-- it start behind the run. A text another transaction takes meanwhile is
-- met by the registration's key (ZQ_RECORD_TAKEN): the writer asks again.
CREATE OR ALTER PROCEDURE NEXTRECORD
RETURNS (AVAL NUMERIC(18,0), RID VARCHAR(40))
AS
DECLARE VARIABLE V VARCHAR(255);
DECLARE VARIABLE DBID NUMERIC(18,0) = 0;
DECLARE VARIABLE RUN BIGINT;
DECLARE VARIABLE TAKEN VARCHAR(40);
BEGIN
  SELECT FIRST 1 TRIM("VALUE") FROM AOPTION WHERE NAME = 'DBID' INTO :V;
  BEGIN
    DBID = CAST(V AS NUMERIC(18,0));
    WHEN ANY DO
      DBID = 0;
  END
  AVAL = NEXT VALUE FOR "GLOBAL";
  RID = CAST(DBID * 1000000000 + MOD(AVAL, 1000000000) AS VARCHAR(40));
  WHILE (EXISTS (SELECT 1 FROM ZQ_RECORD_RID WHERE REG_ID = :RID)
         OR EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER WHERE ID = :AVAL)) DO
  BEGIN
    -- The taken texts that follow, in the key's order: this database's
    -- texts have one length, so they come as their numbers do. The first
    -- that is not the next number's ends the run.
    RUN = 1;
    FOR SELECT REG_ID FROM ZQ_RECORD_RID
        WHERE REG_ID > :RID AND REG_ID <= CAST(:DBID * 1000000000 + 999999999 AS VARCHAR(40))
        ORDER BY REG_ID INTO :TAKEN DO
    BEGIN
      IF (TAKEN IS DISTINCT FROM CAST(DBID * 1000000000 + MOD(AVAL + RUN, 1000000000) AS VARCHAR(40))) THEN
        LEAVE;
      RUN = RUN + 1;
    END
    -- The numbers of the run are given out with the one after it, which is
    -- free unless others took numbers meanwhile (then it is looked at again).
    AVAL = GEN_ID("GLOBAL", RUN);
    RID = CAST(DBID * 1000000000 + MOD(AVAL, 1000000000) AS VARCHAR(40));
  END
  -- The run's numbers carry taken texts: only the number handed out is this connection's.
  EXECUTE PROCEDURE ZQ_GIVEN(AVAL);
  SUSPEND;
END^

SET TERM ; ^

-- The routines read and fill only what they name. The text searches read
-- the string tables with their caller's rights: a login that may not read
-- STRING learns nothing through them. Who may call them, use CONNTMP and
-- read the journal is granted per login by the permission statements
-- (modules/edition/PermissionScripts.cpp), never to PUBLIC.
GRANT SELECT ON OBJECT_RELATION2 TO PROCEDURE HASCHILD;
GRANT SELECT ON OBJECT_RELATION2 TO PROCEDURE URELTMPFILL;
GRANT SELECT, INSERT, DELETE ON CONNTMP TO PROCEDURE URELTMPFILL;
GRANT EXECUTE ON FUNCTION FOLDLATIN TO FUNCTION STRINGLIKE;
GRANT EXECUTE ON FUNCTION FOLDLATIN TO FUNCTION STRING2LIKE;
GRANT EXECUTE ON FUNCTION STRINGLIKE TO PROCEDURE STRINGLIKE;
GRANT EXECUTE ON FUNCTION STRING2LIKE TO PROCEDURE STRING2LIKE;
GRANT SELECT ON AOPTION TO PROCEDURE NEXTRECORD;
GRANT SELECT ON ZQ_RECORD_RID TO PROCEDURE NEXTRECORD;
GRANT SELECT ON ZQ_RECORD_NUMBER TO PROCEDURE NEXTRECORD;
GRANT USAGE ON SEQUENCE "GLOBAL" TO PROCEDURE NEXTRECORD;
GRANT SELECT, INSERT, UPDATE ON ZQ_GIVEN_NUMBER TO PROCEDURE ZQ_GIVEN;
GRANT SELECT ON ZQ_GIVEN_NUMBER TO FUNCTION ZQ_WAS_GIVEN;
GRANT EXECUTE ON PROCEDURE ZQ_GIVEN TO PROCEDURE NEXTVAL;
GRANT EXECUTE ON PROCEDURE ZQ_GIVEN TO PROCEDURE NEXTRECORD;
