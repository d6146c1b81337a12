-- Occurrences of recurrent tasks that name a task as their tr where the
-- program's tie could not have put it. 962_task_occurrences.sql now takes
-- such a row only from a writer who may change the task it names; before,
-- a user could name a colleague's task under a record of his tr, and her
-- deletion of her task was refused for good. The named task stays; the
-- occurrence becomes a plain one of its rule again. A row goes where
--   * the task it names is gone (as step 016);
--   * it is not under a recurrent task's row of TASK whose record it is of
--     (no program write makes such a row, nor shows it);
--   * nobody who may change the recurrent task (its owner user, a member of
--     its owner group) may change the task it names (likewise) or made that
--     task: no tie of the program's can be told from a colleague's row then.
-- Rows whose records belong to another database, or whose task has no
-- registration, are not judged here and stay.
DELETE FROM TASK_RECURRENCE o
WHERE o.TASK_OVERRIDE IS NOT NULL AND (
  NOT EXISTS (SELECT 1 FROM TASK n WHERE n.ID = o.TASK_OVERRIDE)
  OR NOT EXISTS (SELECT 1 FROM TASK t JOIN REGISTRATION r ON r.ID = t.REG_ID
                 WHERE t.ID = o.TASK AND t.REG_ID = o.REG_ID AND r.OID = 35 AND r.OTYPE = 3)
  OR EXISTS (SELECT 1 FROM TASK n
             JOIN REGISTRATION tr ON tr.ID = n.REG_ID
             JOIN REGISTRATION rr ON rr.ID = o.REG_ID
             JOIN AOPTION d ON d.NAME = 'DBID' AND TRIM(d."VALUE") = CAST(tr.OWNER AS VARCHAR(20))
             WHERE n.ID = o.TASK_OVERRIDE AND rr.OWNER = tr.OWNER
               AND NOT EXISTS (SELECT 1 FROM AUSER u
                               WHERE (u.ID = rr.OWNERU
                                      OR EXISTS (SELECT 1 FROM AUSER_GROUP g WHERE g.AUSER = u.ID
                                                 AND g.AGROUP = rr.OWNERG))
                                 AND (u.ID = tr.OWNERU OR u.ID = tr.CREATOR
                                      OR EXISTS (SELECT 1 FROM AUSER_GROUP g WHERE g.AUSER = u.ID
                                                 AND g.AGROUP = tr.OWNERG)))));
