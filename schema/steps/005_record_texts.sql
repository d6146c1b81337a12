-- Every RID text a registration was given (960_record_triggers.sql), with the
-- number of its record where that is known: a text names one record for
-- good, so a row naming a record by its text (a user's account, a
-- translator) never comes to name another, and a user's new record meets
-- the key of an earlier one, committed or not. No login is granted it; the
-- registration's trigger writes it.
CREATE TABLE ZQ_RECORD_RID (
  REG_ID VARCHAR(40) NOT NULL PRIMARY KEY,
  ID NUMERIC(18,0)
);
-- The links to a record that the writing transaction removed while it was
-- not read committed (960_record_triggers.sql): a registration deleted
-- inside a snapshot tells them from links others committed since the
-- snapshot began. No login is granted it.
CREATE GLOBAL TEMPORARY TABLE ZQ_UNLINKED (
  LINK_RID NUMERIC(18,0)
) ON COMMIT DELETE ROWS;
