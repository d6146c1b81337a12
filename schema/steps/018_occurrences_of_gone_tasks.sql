-- The occurrences of recurrent tasks that name a task that is gone (a tie
-- and the task's deletion at the same time left them, or the administrator
-- wrote them) become plain occurrences of their rules again, as step 016
-- made them, before step 019 makes the key by which an occurrence names its
-- task: the engine checks a new key against the rows committed before its
-- step, so the rows go in a step of their own.
DELETE FROM TASK_RECURRENCE t
WHERE t.TASK_OVERRIDE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TASK n WHERE n.ID = t.TASK_OVERRIDE);
