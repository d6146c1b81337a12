-- A record's version is a token no write gives twice (960_record_triggers.sql):
-- every change of a registration takes REGISTRATION.DATA_VERSION from the
-- sequence ZQ_VERSION, which no login is granted, so a version once given
-- (also by a write that was undone) never comes back. The registrations
-- there are start at 0, which no write gives.
CREATE SEQUENCE ZQ_VERSION;
ALTER TABLE REGISTRATION ADD DATA_VERSION NUMERIC(18,0) DEFAULT 0 NOT NULL;

-- What this connection's stored writes made of a record: the run of its
-- own writes, one on top of the other, from the version FROM_VERSION the
-- first one found to the version TO_VERSION the last one left (one row a
-- record, the latest run). A rollback undoes a row's change together with
-- the write that made it. Logins may read it (their own connection's rows
-- only), the registration's trigger writes it.
CREATE GLOBAL TEMPORARY TABLE ZQ_OWN_WRITE (
  RID NUMERIC(18,0) NOT NULL,
  FROM_VERSION NUMERIC(18,0) NOT NULL,
  TO_VERSION NUMERIC(18,0) NOT NULL
) ON COMMIT PRESERVE ROWS;
CREATE INDEX ZQ_OWN_WRITE_RID ON ZQ_OWN_WRITE (RID);
