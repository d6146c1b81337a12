-- The records there are, one row a registration, written only when a
-- record is made or goes and never when it changes (960_record_triggers.sql
-- keeps it; no login is granted it). Step 011 fills it and turns the key by
-- which a link names an existing record (ZQ_LINK_TARGET, step 009) to it:
-- the engine's check of a new link waits for another connection's
-- unfinished work on the row the key refers to, and a registration's row is
-- held by every change of its record (a colleague's open save, or a row he
-- keeps locked), which a link to the record need not wait for; this row is
-- held only by the record's making or deletion.
CREATE TABLE ZQ_RECORD_EXISTS (ID NUMERIC(18,0) NOT NULL PRIMARY KEY);
