// Runs once the connection is open and the modules are initialised.
info
