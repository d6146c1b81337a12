// Runs before the connection opens: load the module libraries here.
// The start cache registers the system tables the facade needs.
dload libzqStartCache.so
