// The class of a message from the type of its top-level part: signed and
// encrypted mail, delivery reports and meeting requests are told apart from
// a plain mail, which the import takes.
#pragma once

#include <QString>

namespace zq::mailclient {

// mimeType as "type/subtype", in any letter case.
QString MessageClassFor(const QString& mimeType);

} // namespace zq::mailclient
