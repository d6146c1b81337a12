-- The links that name a record whose registration is gone (left by a link
-- made while its record was being deleted, before the database kept links
-- and records together): they name nothing, and the key of step 009 would
-- not be made over them.
DELETE FROM OBJECT_RELATION2 l
  WHERE l.LINK_REG_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM REGISTRATION r WHERE r.ID = l.LINK_REG_ID);
