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
SET TERM ^ ;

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
