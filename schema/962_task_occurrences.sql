-- Runs on new and existing databases (zqCreateDb --upgrade).
--
-- An occurrence of a recurrent task never names a task that is gone. The
-- task of one occurrence (TASK_RECURRENCE.TASK_OVERRIDE, the subtask opening
-- the occurrence made) takes its occurrence row along when it is deleted,
-- however it is deleted: the occurrence is then a plain occurrence of its
-- rule again, as before it got a task of its own (the recurrent task's due
-- date stays where it is). The row is the recurrent task's
-- (960_record_triggers.sql), so removing it is a change of that record: it
-- needs the data right on it and stamps it, as removing the subtask from
-- the recurrent task does. A user who may not change the recurrent task
-- cannot delete the task of its occurrence; the refusal names the recurrent
-- task by its RID text.
--
-- What the triggers cannot see, another transaction's unfinished tie or
-- unfinished deletion, the key ZQ_OCCURRENCE_TASK (steps/019) holds, for
-- every login and in every isolation: a tie made while the task is being
-- deleted waits for that deletion and is refused once it commits (the task
-- row does not exist), and a deletion that meets a colleague's tie it did
-- not take along (unfinished, or committed after its snapshot began) waits
-- for it and is refused once that commits. The program words both
-- (core/db RecordRuleRefusal); a wait that ends while the other is still at
-- work is refused alike, the task held up by that work.
--
-- So an occurrence names as its own task only a task the writer may change,
-- as the program ties one (opening the occurrence makes the task, "Tie
-- existing" offers only tasks the user may change): otherwise anybody could
-- make a colleague's task undeletable for her by naming it under a record
-- of his own. A row naming a task (TASK_OVERRIDE) belongs to a recurrent
-- task's row of TASK (TASK, whose record REG_ID the row takes, 960), and the
-- writer has the data right on the task it names, read as committed now;
-- the administrator's rows are his own affair but for the task they name,
-- which exists for him too.
SET TERM ^ ;

-- The check of an occurrence row naming OWN_TASK (a TASK row) as its task,
-- under the TASK row RECURRENT of the record RID, for the writing login.
CREATE OR ALTER PROCEDURE ZQ_OCCURRENCE_CHECK (RID NUMERIC(18,0), RECURRENT NUMERIC(18,0), OWN_TASK NUMERIC(18,0))
AS
DECLARE VARIABLE USR NUMERIC(18,0);
DECLARE VARIABLE DBID INTEGER;
DECLARE VARIABLE MEMBER SMALLINT = 0;
DECLARE VARIABLE UNUSED SMALLINT;
DECLARE VARIABLE UNUSED_ID NUMERIC(18,0);
DECLARE VARIABLE R NUMERIC(18,0);
DECLARE VARIABLE FOUND SMALLINT = 0;
DECLARE VARIABLE R_OWNER NUMERIC(18,0);
DECLARE VARIABLE R_OWNERU NUMERIC(18,0);
DECLARE VARIABLE R_OWNERG NUMERIC(18,0);
DECLARE VARIABLE R_UMASK INTEGER;
DECLARE VARIABLE R_TYPE INTEGER;
DECLARE VARIABLE R_OID NUMERIC(18,0);
DECLARE VARIABLE R_OTYPE INTEGER;
DECLARE VARIABLE REASON SMALLINT;
BEGIN
  EXECUTE PROCEDURE ZQ_WRITER RETURNING_VALUES :USR, :DBID;
  -- A recurrent task's row (table 35, kind 3), whose record the row is of.
  IF (USR <> -1) THEN
  BEGIN
    FOR SELECT REG_ID FROM TASK WHERE ID = :RECURRENT INTO :R DO
      FOUND = 1;
    IF (FOUND = 0 OR RID IS DISTINCT FROM R
        OR NOT EXISTS (SELECT 1 FROM REGISTRATION WHERE ID = :R AND OID = 35 AND OTYPE = 3)) THEN
      EXCEPTION ZQ_RECORD_RIGHTS 'Only an occurrence of a recurrent task has a task of its own: this row names no '
        || 'recurrent task.';
  END
  -- The task it names exists, for the administrator too (the key says so
  -- as well, in the engine's words).
  FOUND = 0;
  R = NULL;
  FOR SELECT REG_ID FROM TASK WHERE ID = :OWN_TASK INTO :R DO
    FOUND = 1;
  IF (FOUND = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The row ' || OWN_TASK || ' of TASK this occurrence names as its task does not exist.';
  IF (USR = -1) THEN
    EXIT;
  FOUND = 0;
  EXECUTE PROCEDURE ZQ_REGISTRATION_NOW(R)
    RETURNING_VALUES :FOUND, :R_OWNER, :R_OWNERU, :R_OWNERG, :R_UMASK, :R_TYPE, :R_OID, :R_OTYPE;
  IF (FOUND = 0) THEN
    EXCEPTION ZQ_RECORD_RIGHTS 'The record ' || COALESCE(R, 0) || ' has no registration.';
  IF (COALESCE(R_OWNERG, 0) <> 0 AND COALESCE(R_OWNERU, 0) <> USR) THEN
    EXECUTE PROCEDURE ZQ_WHO(R_OWNERG, NULL, NULL)
      RETURNING_VALUES :UNUSED_ID, :UNUSED_ID, :MEMBER, :UNUSED, :UNUSED, :UNUSED;
  REASON = ZQ_MAY_CHANGE(0, USR, DBID, MEMBER, R_OWNER, R_OWNERU, R_OWNERG, R_UMASK, R_TYPE, R_OID);
  IF (REASON <> 0) THEN
    EXECUTE PROCEDURE ZQ_REFUSE(REASON);
END^

-- After the row's own trigger (position 10), which takes REG_ID from TASK.
-- A row that keeps its task and recurrent task is not asked again (its
-- date moves).
CREATE OR ALTER TRIGGER ZQR_117_TASK FOR TASK_RECURRENCE
ACTIVE BEFORE INSERT OR UPDATE POSITION 20
AS
BEGIN
  IF (NEW.TASK_OVERRIDE IS NOT NULL) THEN
    IF (INSERTING OR NEW.TASK_OVERRIDE IS DISTINCT FROM OLD.TASK_OVERRIDE OR NEW.TASK IS DISTINCT FROM OLD.TASK
        OR NEW.REG_ID IS DISTINCT FROM OLD.REG_ID) THEN
      EXECUTE PROCEDURE ZQ_OCCURRENCE_CHECK(NEW.REG_ID, NEW.TASK, NEW.TASK_OVERRIDE);
END^

CREATE OR ALTER TRIGGER ZQR_35_AD FOR TASK
ACTIVE AFTER DELETE POSITION 10
AS
DECLARE VARIABLE OCCURRENCE NUMERIC(18,0);
DECLARE VARIABLE RECURRENT NUMERIC(18,0);
BEGIN
  FOR SELECT ID, REG_ID FROM TASK_RECURRENCE WHERE TASK_OVERRIDE = OLD.ID INTO :OCCURRENCE, :RECURRENT DO
  BEGIN
    DELETE FROM TASK_RECURRENCE WHERE ID = :OCCURRENCE;
    WHEN EXCEPTION ZQ_RECORD_RIGHTS DO
      EXCEPTION ZQ_RECORD_RIGHTS 'This task is the subtask of an occurrence of the recurrent task '
        || ZQ_RECORD_TEXT(RECURRENT) || ', which you may not change: it is not deleted.';
  END
END^

SET TERM ; ^

GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO TRIGGER ZQR_35_AD;
GRANT EXECUTE ON FUNCTION ZQ_RECORD_TEXT TO TRIGGER ZQR_35_AD;
GRANT EXECUTE ON PROCEDURE ZQ_WRITER TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_WHO TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_REGISTRATION_NOW TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT EXECUTE ON FUNCTION ZQ_MAY_CHANGE TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_REFUSE TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT SELECT ON TASK TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT SELECT ON REGISTRATION TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT USAGE ON EXCEPTION ZQ_RECORD_RIGHTS TO PROCEDURE ZQ_OCCURRENCE_CHECK;
GRANT EXECUTE ON PROCEDURE ZQ_OCCURRENCE_CHECK TO TRIGGER ZQR_117_TASK;
