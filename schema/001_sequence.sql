-- The one sequence every ID of every table comes from.
CREATE SEQUENCE "GLOBAL";
