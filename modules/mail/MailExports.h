// The exports of the mail module library libzqMailLink.so besides Init: the
// finders of what the database already knows about a message. Other modules
// never link the library; they find the functions by name in the loaded
// library (platform/dynload/ModuleExports.h). Each answers 1 when its
// statement ran (out holds the first row's ID and REG_ID, or stays as the
// caller set it) and 0 after a database error.
#pragma once

#include "core/ExtArrays.h"

#include <cstdint>

struct s_DynFunctionParam;

extern "C" {
// The note whose PR_ENTRYID is the entry ID.
using FindOldMessageFn = int(const char16_t* entryID, s_IDPair* out);
// The account one of whose EMAIL_COLUMNS equals the address, letter case aside.
using ResolveAddressFn = int(const char16_t* address, s_IDPair* out);
// The stored document with the same CRC32 and size.
using ResolveAttachmentFn = int(std::uint32_t crc, std::int64_t size, s_IDPair* out);
// The first-generation import: the list dialog, and the two commands in the
// callback form of the function table (a query answers 1).
using DragDropImportFn = void();
using FirstGenCommandFn = void(s_DynFunctionParam* param);
}

namespace zq::mail {

inline constexpr const char* MailLibrary = "libzqMailLink.so";
inline constexpr const char* FindOldMessageExport = "FindOldMessage";
inline constexpr const char* ResolveAddressExport = "ResolveAddress";
inline constexpr const char* ResolveAttachmentExport = "ResolveAttachment";
inline constexpr const char* DragDropImportExport = "DragDropImport";
inline constexpr const char* ImportMailExport = "ImportMail";
inline constexpr const char* ImportMailLastSentExport = "ImportMailLastSent";

} // namespace zq::mail
