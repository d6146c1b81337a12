// Entry points of zqDbFiles, as the database server calls them. Text results
// are allocated with ib_util and freed by the server; a null result is NULL.
#pragma once

#include "server/UdfExport.h"

#include <ibase.h>

extern "C" {
ZQ_UDF_EXPORT int File_write(const char* name, const char* line);
ZQ_UDF_EXPORT int File_writeln(const char* name, const char* line);
ZQ_UDF_EXPORT int File_create(const char* name);
ZQ_UDF_EXPORT int File_delete(const char* name);
ZQ_UDF_EXPORT int File_rename(const char* from, const char* to);
ZQ_UDF_EXPORT int File_concat(const char* list, const char* target);
ZQ_UDF_EXPORT char* Strformat(const char* pattern, const char* values, const char* separator);
ZQ_UDF_EXPORT char* Numberformat(const char* pattern, const char* number);
ZQ_UDF_EXPORT char* Datetimeformat(const char* pattern, const ISC_TIMESTAMP* stamp);
ZQ_UDF_EXPORT char* Padleft(const char* s, const int* width);
ZQ_UDF_EXPORT char* Padright(const char* s, const int* width);
ZQ_UDF_EXPORT char* Nonull(const char* s);
ZQ_UDF_EXPORT char* Squotedstr(const char* s);
ZQ_UDF_EXPORT char* Dquotedstr(const char* s);
}
