// CacheType: how a table object keeps the rows of its table. The numbers are
// what the start cache registers and what the dbusage line shows.
#pragma once

enum CacheType : int {
    CacheNone = 0,       // nothing kept: every read goes to the database
    CacheAll = 1,        // every row, kept in step with every refresh
    CacheAllOnce = 2,    // every row; once loaded, changes are no longer read
    CacheOnDemand = 3,   // the rows read so far, kept in step
    CacheListenOnly = 4, // rows read for the listeners only, none kept
    // Every row, read once when the connection opens: the cache refresh then
    // keeps the table as CacheAllOnce (rows deleted later are dropped). Until
    // that read the map stays empty and the table is not counted.
    CacheAllAtStart = 5,
};
