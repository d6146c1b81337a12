-- Every number a registration was ever given (960_record_triggers.sql): a
-- user's new registration meets the key of an earlier one, committed or not,
-- whatever his transaction sees, so no number is used for a second record.
-- No login is granted it; the registration's trigger writes it.
CREATE TABLE ZQ_RECORD_NUMBER (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY
);
