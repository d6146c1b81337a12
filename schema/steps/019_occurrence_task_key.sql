-- The key by which an occurrence of a recurrent task names its own task
-- (TASK_RECURRENCE.TASK_OVERRIDE, a row of TASK): the engine holds it for
-- every login and in every isolation, so a tie of a task to an occurrence
-- and that task's deletion, at work in two transactions at once, wait for
-- each other and the later one is refused (962_task_occurrences.sql); a
-- trigger sees neither the other's unfinished row nor its unfinished
-- deletion. Step 018 freed the occurrences that named a task that is gone;
-- a database left at step 18 may have them again (written while it stayed
-- there), so they are freed once more, as 018 did, and committed before the
-- key is made: the engine checks a new key against the rows committed
-- before its transaction.
DELETE FROM TASK_RECURRENCE t
WHERE t.TASK_OVERRIDE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TASK n WHERE n.ID = t.TASK_OVERRIDE);
-- The step's own transaction begins here.
ALTER TABLE TASK_RECURRENCE ADD CONSTRAINT ZQ_OCCURRENCE_TASK FOREIGN KEY (TASK_OVERRIDE) REFERENCES TASK (ID);
