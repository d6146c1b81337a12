// Entry points of zqDbFuncs, as the database server calls them.
#pragma once

#include "server/UdfExport.h"

#include <ibase.h>

extern "C" {
// Appends the text to the configured log file: 0, or -1 when it cannot.
ZQ_UDF_EXPORT int Zqlog(const char* text);
// *a when the blob is NULL, else *b.
ZQ_UDF_EXPORT int IFNULL(const blobcallback* blob, const int* a, const int* b);
// The blob's total length; 0 for NULL.
ZQ_UDF_EXPORT int BLENGTH(const blobcallback* blob);
}
