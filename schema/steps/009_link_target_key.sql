-- A link names a record that exists, whatever the order of its insert and
-- the record's delete, from one connection or two, in any isolation: the
-- engine's own key waits for the other's unfinished work (at most a lock
-- timeout) and refuses the later of the two. The program words the refusal
-- (core/db RecordRuleRefusal) by the key's name.
ALTER TABLE OBJECT_RELATION2 ADD CONSTRAINT ZQ_LINK_TARGET FOREIGN KEY (LINK_REG_ID) REFERENCES REGISTRATION (ID);
