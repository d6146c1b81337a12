-- The occurrences of recurrent tasks whose own task was deleted before the
-- database took such an occurrence along with its task
-- (962_task_occurrences.sql): they name a task that is gone, so opening one
-- found nothing and completing one failed. They become plain occurrences
-- of their rules again.
DELETE FROM TASK_RECURRENCE t WHERE NOT EXISTS (SELECT 1 FROM TASK n WHERE n.ID = t.TASK_OVERRIDE);
