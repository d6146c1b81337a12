// The enumeration tables.
#include "core/EnumTables.h"

#include "core/TextUtil.h"

// Pairs the codes of each enumeration with display texts, which Enum2String looks up by walking
// one table from its first row to the closing negative one. The caller chooses whether a row's
// value is compared with the whole code or taken as a bit number, and the table itself does not
// record which applies. An empty text does not end a table; only a negative value does.
const s_EnumItem EnumListKind[] = {{0, u"Level"}, {1, u"Y/N"}, {2, u"Language cls."}, {3, u"Industry cls."}, {4, u"Experience cls."}, {-1, u""}};
const s_EnumItem EnumDeleteState[] = {{0, u"Deleted"}, {1, u"Owner deleted"}, {-1, u""}};
const s_EnumItem EnumShareFlags[] = {{0, u"can share"}, {-1, u""}};
const s_EnumItem EnumTransferOperation[] = {{80, u"chown"}, {83, u"share"}, {67, u"cancel"}, {78, u"notification"}, {-1, u""}};
const s_EnumItem EnumJobState[] = {{0, u"Completed"}, {1, u"Running"}, {2, u"Error"}, {3, u"Abort"}, {-1, u""}};
const s_EnumItem EnumRegistrationFlags[] = {{0, u"Crypted"}, {1, u"Exchange allowed"}, {2, u"Exchange broadcast"}, {3, u"Exchange by user"}, {4, u"Multilanguage"}, {5, u"Translation always"}, {6, u"Translation by user"}, {-1, u""}};
const s_EnumItem EnumTableType[] = {{2, u"Object base"}, {3, u"Object data"}, {6, u"User space"}, {-1, u""}};
const s_EnumItem EnumPermission[] = {{0, u"Select"}, {1, u"Insert"}, {2, u"Update"}, {3, u"Delete"}, {-1, u""}};
const s_EnumItem EnumImportFlags[] = {{0, u"Override location of original"}, {-1, u""}};
const s_EnumItem EnumBaseType[] = {{0, u"Active"}, {1, u"Translations allowed"}, {2, u"Share all"}, {-1, u""}};
const s_EnumItem EnumTranslationStatus[] = {{0, u"not set"}, {1, u"Wrong original"}, {2, u"OK"}, {-1, u""}};
const s_EnumItem EnumStringKind[] = {{1, u"Classifications strings"}, {2, u"Notes to classifications"}, {9, u"Other strings"}, {-1, u""}};
const s_EnumItem EnumSize[] = {{0, u"Small"}, {1, u"Middle"}, {2, u"Large"}, {-1, u""}};
// These values are powers of two, while Enum2String with bits takes a row's value as a bit number:
// the row 4 would test bit 4, not the mask 4.
const s_EnumItem EnumRelationType[] = {{1, u"None"}, {2, u"M*"}, {4, u"M1"}, {16, u"N*"}, {8, u"N1"}, {-1, u""}};
const s_EnumItem EnumTaskPriority[] = {{0, u"Low"}, {1, u"Normal"}, {2, u"High"}, {-1, u""}};
// The codes do not rise with progress: Completed is 1 and 75 % is 6, so comparing them as numbers
// does not tell how far a task is.
const s_EnumItem EnumTaskStatus[] = {{0, u"0 %"}, {4, u"25 %"}, {5, u"50 %"}, {6, u"75 %"}, {1, u"Completed"}, {3, u"Failed"}, {-1, u""}};
// The hour texts carry two blanks between number and word, as the lists show them.
const s_EnumItem EnumRemindBefore[] = {{5, u"5 minutes"},   {15, u"15 minutes"}, {30, u"30 minutes"}, {60, u"1  hour"},
                                       {120, u"2  hours"},  {240, u"4  hours"},  {480, u"8  hours"},  {-1, u""}};
// The row 0 has an empty text, which a duration outside the choices, such as 90, gives as well.
const s_EnumItem EnumTaskDuration[] = {{0, u""},           {5, u"5  minutes"},  {15, u"15 minutes"}, {30, u"30 minutes"},
                                       {60, u"1  hour"},   {120, u"2  hours"},  {240, u"4  hours"},  {480, u"8  hours"},
                                       {-1, u""}};
const s_EnumItem EnumTaskActivity[] = {{0, u""}, {1, u"meeting"}, {2, u"phone call"}, {-1, u""}};
const s_EnumItem EnumSeverity[] = {{1, u"CRITICAL"}, {2, u"MAJOR"}, {3, u"MINOR"}, {4, u"WARNING"}, {5, u"INFO"}, {-1, u""}};

// Texts of set bits come in table order: EnumPermission with the value 5 and ", " gives "Select,
// Update". A null table or a value without a row gives an empty text.
QString Enum2String(const s_EnumItem* table, int value, bool bits, const QString& separator)
{
    QString out;
    if (!table)
        return out;
    // The closing row is the only bound, so a table without one would be read past its end.
    for (const s_EnumItem* row = table; row->value >= 0; ++row) {
        const QString text = QString::fromUtf16(row->text);
        if (!bits) {
            if (row->value == value)
                out = text; // the last matching row wins
        } else if (TestBit(value, row->value) != 0) {
            out += text + separator;
        }
    }
    if (bits) {
        // Characters are cut singly while they occur in the separator, so the last text can lose
        // its own end too: ". " also takes the full stop of "Language cls.".
        while (!out.isEmpty() && separator.contains(out.back()))
            out.chop(1);
    }
    return out;
}
