-- The numbers the registrations have, and those of the registrations users
-- deleted (ZQ_RETIRED_RECORD, which the record triggers drop afterwards).
INSERT INTO ZQ_RECORD_NUMBER (ID)
  SELECT ID FROM REGISTRATION
  UNION
  SELECT ID FROM ZQ_RETIRED_RECORD;
