-- The records this transaction is deleting the program's way
-- (960_record_triggers.sql): a registration marked deleted is noted here
-- once its deletion has been allowed, and the links naming it and its rows
-- then go without another check and without stamping the records at their
-- other ends. No login is granted it; the registration's trigger writes it.
CREATE GLOBAL TEMPORARY TABLE ZQ_DELETING (
  RID NUMERIC(18,0) NOT NULL PRIMARY KEY
) ON COMMIT DELETE ROWS;
