// The enumeration tables (display texts of coded column values) and Enum2String.
#pragma once

#include <QString>

struct s_EnumItem {
    int value;
    char16_t text[128];
};

// Each table ends with a row of value -1.
extern const s_EnumItem EnumListKind[];
extern const s_EnumItem EnumDeleteState[];
extern const s_EnumItem EnumShareFlags[];
extern const s_EnumItem EnumTransferOperation[];
extern const s_EnumItem EnumJobState[];
extern const s_EnumItem EnumRegistrationFlags[];
extern const s_EnumItem EnumTableType[];
extern const s_EnumItem EnumPermission[];
extern const s_EnumItem EnumImportFlags[];
extern const s_EnumItem EnumBaseType[];
extern const s_EnumItem EnumTranslationStatus[];
extern const s_EnumItem EnumStringKind[];
extern const s_EnumItem EnumSize[];
extern const s_EnumItem EnumRelationType[];
extern const s_EnumItem EnumTaskPriority[];
extern const s_EnumItem EnumTaskStatus[];
extern const s_EnumItem EnumRemindBefore[];  // TASK.REMIND: minutes before the task's date
extern const s_EnumItem EnumTaskDuration[];  // the choices of the duration boxes, in minutes
extern const s_EnumItem EnumTaskActivity[];  // the kind of a task's activity
extern const s_EnumItem EnumSeverity[];

// Without bits: the text of the (last) row with the value. With bits: the texts
// of every row whose value, as a bit number, is set, joined by the separator.
QString Enum2String(const s_EnumItem* table, int value, bool bits, const QString& separator);
