-- The record ZQ_DATA_CHANGED (960_record_triggers.sql) is stamping: at most
-- one row, RID empty between stamps, living as long as the writing
-- transaction. No login is granted it, so the registration's trigger tells
-- the stamp from a client's own write of the registration by it.
CREATE GLOBAL TEMPORARY TABLE ZQ_STAMPING (
  RID NUMERIC(18,0),
  CHECKED SMALLINT
) ON COMMIT DELETE ROWS;
