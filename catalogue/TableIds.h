// The IDs of the database's tables, one name each: the fixed numbers of the
// ATABLE rows every new database is given, named dao + the table's name.
// Code that names a table by number (the table list's Get, registrations,
// object types, the start cache) uses these names.
#pragma once

#include <cstdint>

inline constexpr std::int64_t daoOBJECT = 14;
inline constexpr std::int64_t daoOBJECT_TYPE = 15;
inline constexpr std::int64_t daoLANGUAGE_DOMAIN = 30;
inline constexpr std::int64_t daoTASK = 35;
inline constexpr std::int64_t daoOPPORTUNITY = 37;
inline constexpr std::int64_t daoSPECIALS = 38;
inline constexpr std::int64_t daoSTRING = 39;
inline constexpr std::int64_t daoSTRING_LOCAL = 40;
inline constexpr std::int64_t daoOPPORTUNITY_PRODUCT = 41;
inline constexpr std::int64_t daoPRODUCT_CLS = 45;
inline constexpr std::int64_t daoRID_TRANSLATION = 51;
inline constexpr std::int64_t daoTRANSLATION_CONTEXT = 53;
inline constexpr std::int64_t daoEXPORT_PAIR = 58;
inline constexpr std::int64_t daoTRANSFER = 62;
inline constexpr std::int64_t daoREGISTRATION = 63;
inline constexpr std::int64_t daoTRANSFER_IMPORT = 65;
inline constexpr std::int64_t daoLINDEX = 67;
inline constexpr std::int64_t daoSTRING2 = 69;
inline constexpr std::int64_t daoSTRING_LOCAL2 = 70;
inline constexpr std::int64_t daoCURRENCY = 72;
inline constexpr std::int64_t daoLINDEX_ELEM = 73;
inline constexpr std::int64_t daoGEOGRAPHIC_CLASSIFICATION = 81;
inline constexpr std::int64_t daoTRANSLATION = 88;
inline constexpr std::int64_t daoTRANSLATION_LOCAL = 89;
inline constexpr std::int64_t daoEXPORT_COLUMN = 91;
inline constexpr std::int64_t daoJFILE3 = 101;
inline constexpr std::int64_t daoCOMMON = 102;
inline constexpr std::int64_t daoNOTE = 103;
inline constexpr std::int64_t daoACCOUNT = 104;
inline constexpr std::int64_t daoAUSER = 110;
inline constexpr std::int64_t daoAGROUP = 111;
inline constexpr std::int64_t daoABASE = 112;
inline constexpr std::int64_t daoAUSER_GROUP = 113;
inline constexpr std::int64_t daoAOPTION = 114;
inline constexpr std::int64_t daoATABLE = 115;
inline constexpr std::int64_t daoTASK_RECURRENCE = 117;
inline constexpr std::int64_t daoAUSER_OBJECT = 119;
inline constexpr std::int64_t daoOBJECT_RELATION = 120;
inline constexpr std::int64_t daoOBJECT_RELATION_ALLOW = 121;
inline constexpr std::int64_t daoOBJECT_RELATION2 = 122;
