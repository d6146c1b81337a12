-- The numbers of the registrations a user deleted (960_record_triggers.sql):
-- no user makes a record with one of them again, so that a link or a row
-- left naming a deleted record never comes to name a record of another kind.
-- No login is granted it; the registration's trigger writes and reads it.
CREATE TABLE ZQ_RETIRED_RECORD (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY
);
