// Who may change users, groups, databases, options, logins and rights: the
// database administrator only (the login named by the option DBADMIN). Others
// see the lists and forms read-only.
#pragma once

#include <QString>

class CDynDatabase;

namespace zq::guard {

inline constexpr char16_t AdminOnlyText[] = u"Only the database administrator may change users, their local database "
                                            u"users and their rights";

// TRUE when the facade's login is the database administrator; FALSE without
// a facade or when the option cannot be read.
bool IsAdministrator(CDynDatabase* facade);
// IsAdministrator; otherwise the refusal is shown, logged under `source` as a
// warning, and FALSE returned.
bool RequireAdministrator(CDynDatabase* facade, const QString& source);

} // namespace zq::guard
