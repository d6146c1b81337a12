// The pieces the workers' column functions share: parameters with their
// defaults, the date with pattern, the shortened text and lists of values.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "core/CTimestamp.h"

#include <QString>

#include <initializer_list>

namespace zq::xfer {

// The parameter at `index`, or the default when there are fewer.
QString TextParameter(const Parameters& parameters, std::size_t index, const QString& fallback);
// Its integer value (leading blanks, sign and digits; no digits give 0,
// beyond the int range clamped), or the default when there are fewer.
int IntParameter(const Parameters& parameters, std::size_t index, int fallback);

// The timestamp with the pattern of the first parameter; without one (or an
// empty one) the language's short date ("%x"), and its time ("%x %X") when
// the time is not midnight. A null timestamp is empty.
QString DateWithPattern(const CTimestamp& ts, const Parameters& parameters);
// The text cut to the first parameter's number of characters (default
// 100) with "..." appended when it is longer; below 0 counts as 0.
QString ShortenedText(const QString& text, const Parameters& parameters);
// Each non-empty value followed by the separator, then every character that
// occurs in the separator trimmed from both ends.
QString ValueList(std::initializer_list<const QString*> values, const QString& separator);
// The separator of the list methods: the first parameter, default "\r\n".
QString ListSeparator(const Parameters& parameters);

// Column functions that give one field of the row, for the method tables:
// the text as stored, a number as decimal text, a date with the pattern of
// the first parameter, a text shortened by the first parameter.
template <class M>
struct MemberOwner;
template <class C, class T>
struct MemberOwner<T C::*> {
    using type = C;
};
template <auto Field>
using OwnerOf = typename MemberOwner<decltype(Field)>::type;

template <auto Field>
QString TextColumn(const WorkerEnv&, const Parameters&, const OwnerOf<Field>& row)
{
    return row.*Field;
}
template <auto Field>
QString NumberColumn(const WorkerEnv&, const Parameters&, const OwnerOf<Field>& row)
{
    return QString::number(row.*Field);
}
template <auto Field>
QString DateColumn(const WorkerEnv&, const Parameters& parameters, const OwnerOf<Field>& row)
{
    return DateWithPattern(row.*Field, parameters);
}
template <auto Field>
QString ShortTextColumn(const WorkerEnv&, const Parameters& parameters, const OwnerOf<Field>& row)
{
    return ShortenedText(row.*Field, parameters);
}

} // namespace zq::xfer
