// The declaration tables of the edition (see EditionTables.h).
#include "modules/edition/EditionTables.h"

#include "catalogue/TableIds.h"

namespace zq::edition {

namespace {

// Builds a request row keyed by a name, as the option and command rows need. It lets
// EditionRequests be written as a plain list, one call per row.
s_DynMessage Name(std::uint16_t type, const char16_t* name)
{
    // The empty braces clear the message, so no field is left undefined, including those that this
    // kind of request does not use.
    s_DynMessage m {};
    m.type = type;
    // Stops at the end of the name or after 63 characters, so a longer name is cut without notice.
    // No end mark is written: the copy counts on the zeros from the initialisation. For "gridmax"
    // it fills positions 0 to 6 and position 7 stays 0.
    for (int i = 0; i < 63 && name[i] != 0; ++i)
        m.key.name[i] = name[i];
    return m;
}

// The counterpart of Name for rows keyed by a number: views, functions, preference pages and
// translators. It also makes the closing row, whose type DYNMSG_END ends the list; the 0 passed
// with it as id is not what the loops test.
s_DynMessage Id(std::uint16_t type, std::int32_t id)
{
    s_DynMessage m {};
    m.type = type;
    // Only the id part of the key is set. The type tells a reader which part of the key applies,
    // so type and helper must match: a DYNMSG_OPTION row needs Name, a DYNMSG_VIEW row needs Id.
    m.key.id = id;
    return m;
}

// Describes a menu entry that only groups others. The id must not be 0, because FunctionCount
// takes a 0 as the end of the table.
s_DynFunction Submenu(std::int32_t id, const char16_t* name)
{
    s_DynFunction f {};
    f.id = id;
    // Marks the entry as a submenu; what appears under it comes from the EditionMenuTree rows that
    // name its id as parent, for example 39502 for 43504, 43501 and 43500.
    f.flags = DYNFUNC_SUBMENU;
    // The same bounded copy as in Name: at most 63 characters, with the end mark left to the zeros
    // already there. An ampersand in the name is copied like any other character and counts
    // towards the limit.
    for (int i = 0; i < 63 && name[i] != 0; ++i)
        f.name[i] = name[i];
    // Set explicitly, since the initialisation above would leave a 0 here.
    f.image = -1;
    return f;
}

// Counts the rows in front of the end row. Each table has its own mark for the end, a type or a
// zero in its first field, so the caller passes the test. There is no upper bound: a table without
// its end row would be read past its last element.
template <class T>
int CountUntilZero(const T* rows, bool (*isEnd)(const T&))
{
    // The end row itself is not counted. With ids 39500, 39501 and 0 the loop stops at index 2 and
    // returns 2; a table holding nothing but the end row gives 0.
    int n = 0;
    while (!isEnd(rows[n]))
        ++n;
    return n;
}

} // namespace

// Views come before the first function: a function that opens a view needs
// the view registered.
const s_DynMessage EditionRequests[] = {
    Name(DYNMSG_OPTION, u"inipath"),
    Name(DYNMSG_OPTION, u"profilepath"),
    Name(DYNMSG_OPTION, u"gridmax"),
    Name(DYNMSG_OPTION, u"deflang"),
    Name(DYNMSG_OPTION, u"deflang1"),
    Name(DYNMSG_OPTION, u"deflang2"),
    Name(DYNMSG_OPTION, u"deflang3"),
    Name(DYNMSG_OPTION, u"defcountry"),
    Name(DYNMSG_OPTION, u"useraccount"),
    Name(DYNMSG_OPTION, u"startcache"),
    Name(DYNMSG_OPTION, u"ismall"),
    Name(DYNMSG_OPTION, u"grid_true_check"),
    Name(DYNMSG_OPTION, u"grid_true_lock"),
    Name(DYNMSG_OPTION, u"grid_true_link"),
    Name(DYNMSG_OPTION, u"igrid"),
    Name(DYNMSG_OPTION, u"ilarge"),
    Name(DYNMSG_OPTION, u"langdiffcolor_bkg"),
    Name(DYNMSG_OPTION, u"noaccesscolor_bkg"),
    Name(DYNMSG_OPTION, u"ddrid"),
    Name(DYNMSG_OPTION, u"ddridinfo"),
    Name(DYNMSG_OPTION, u"taskpriocolorlow"),
    Name(DYNMSG_OPTION, u"taskpriocolornormal"),
    Name(DYNMSG_OPTION, u"taskpriocolorhigh"),
    Name(DYNMSG_OPTION, u"daymindiff"),
    Name(DYNMSG_OPTION, u"diarycolorbkg"),
    Name(DYNMSG_COMMAND, u"dbusage"),
    Name(DYNMSG_COMMAND, u"dbrefresh"),
    Name(DYNMSG_COMMAND, u"dblog"),
    Name(DYNMSG_COMMAND, u"ropen"),
    Name(DYNMSG_COMMAND, u"vopen"),
    Id(DYNMSG_VIEW, 43507),
    Id(DYNMSG_VIEW, 38001),
    Id(DYNMSG_VIEW, 37517),
    Id(DYNMSG_VIEW, 37515),
    Id(DYNMSG_VIEW, 41501),
    Id(DYNMSG_VIEW, 41506),
    Id(DYNMSG_VIEW, 41502),
    Id(DYNMSG_VIEW, 41503),
    Id(DYNMSG_VIEW, 41505),
    Id(DYNMSG_VIEW, 37516),
    Id(DYNMSG_VIEW, 38002),
    Id(DYNMSG_VIEW, 37006),
    Id(DYNMSG_VIEW, 42501),
    Id(DYNMSG_VIEW, 41507),
    Id(DYNMSG_VIEW, 37007),
    Id(DYNMSG_VIEW, 37008),
    Id(DYNMSG_VIEW, 37018),
    Id(DYNMSG_VIEW, 37013),
    Id(DYNMSG_VIEW, 37028),
    Id(DYNMSG_VIEW, 42502),
    Id(DYNMSG_VIEW, 39015),
    Id(DYNMSG_VIEW, 37501),
    Id(DYNMSG_VIEW, 37518),
    Id(DYNMSG_VIEW, 38000),
    Id(DYNMSG_VIEW, 41500),
    Id(DYNMSG_VIEW, 37027),
    Id(DYNMSG_VIEW, 43008),
    Id(DYNMSG_VIEW, 43001),
    Id(DYNMSG_VIEW, 43002),
    Id(DYNMSG_VIEW, 43500),
    Id(DYNMSG_VIEW, 43501),
    Id(DYNMSG_VIEW, 43502),
    Id(DYNMSG_VIEW, 43503),
    Id(DYNMSG_VIEW, 41514),
    Id(DYNMSG_VIEW, 43000),
    Id(DYNMSG_VIEW, 38006),
    Id(DYNMSG_VIEW, 43504),
    Id(DYNMSG_VIEW, 39000),
    Id(DYNMSG_VIEW, 39014),
    Id(DYNMSG_VIEW, 41515),
    Id(DYNMSG_VIEW, 42500),
    Id(DYNMSG_VIEW, 42504),
    Id(DYNMSG_FUNCTION, 39500),
    Id(DYNMSG_FUNCTION, 39505),
    Id(DYNMSG_FUNCTION, 39506),
    Id(DYNMSG_FUNCTION, 41514),
    Id(DYNMSG_FUNCTION, 43000),
    Id(DYNMSG_FUNCTION, 38006),
    Id(DYNMSG_FUNCTION, 37501),
    Id(DYNMSG_FUNCTION, 37518),
    Id(DYNMSG_FUNCTION, 37027),
    Id(DYNMSG_FUNCTION, 33108),
    Id(DYNMSG_FUNCTION, 39504),
    Id(DYNMSG_FUNCTION, 39501),
    Id(DYNMSG_FUNCTION, 39502),
    Id(DYNMSG_FUNCTION, 39507),
    Id(DYNMSG_FUNCTION, 43504),
    Id(DYNMSG_FUNCTION, 43501),
    Id(DYNMSG_FUNCTION, 43500),
    Id(DYNMSG_FUNCTION, 39000),
    Id(DYNMSG_FUNCTION, 39014),
    Id(DYNMSG_FUNCTION, 41515),
    Id(DYNMSG_FUNCTION, 42500),
    Id(DYNMSG_FUNCTION, 42504),
    Id(DYNMSG_FUNCTION, 33055),
    Id(DYNMSG_FUNCTION, 33086),
    Id(DYNMSG_FUNCTION, 37510),
    Id(DYNMSG_FUNCTION, 37513),
    Id(DYNMSG_FUNCTION, 37512),
    Id(DYNMSG_FUNCTION, 37511),
    Id(DYNMSG_FUNCTION, 37514),
    Id(DYNMSG_FUNCTION, 37509),
    Id(DYNMSG_FUNCTION, 37507),
    Id(DYNMSG_FUNCTION, 37506),
    Id(DYNMSG_FUNCTION, 37508),
    Id(DYNMSG_FUNCTION, 33062),
    Id(DYNMSG_FUNCTION, 38003),
    Id(DYNMSG_FUNCTION, 38004),
    Id(DYNMSG_FUNCTION, 41510),
    Id(DYNMSG_FUNCTION, 41511),
    Id(DYNMSG_FUNCTION, 41512),
    Id(DYNMSG_FUNCTION, 41513),
    Id(DYNMSG_FUNCTION, 37022),
    Id(DYNMSG_FUNCTION, 37023),
    Id(DYNMSG_FUNCTION, 37026),
    Id(DYNMSG_FUNCTION, 33052),
    Id(DYNMSG_FUNCTION, 37030),
    Id(DYNMSG_FUNCTION, 42503),
    Id(DYNMSG_FUNCTION, 43505),
    Id(DYNMSG_FUNCTION, 38005),
    Id(DYNMSG_FUNCTION, 33084),
    Id(DYNMSG_FUNCTION, 33074),
    Id(DYNMSG_FUNCTION, 33111),
    Id(DYNMSG_PREFPAGE, 33110),
    Id(DYNMSG_PREFPAGE, 39508),
    Id(DYNMSG_PREFPAGE, 37031),
    Id(DYNMSG_PREFPAGE, 43009),
    Id(DYNMSG_TRANSLATOR, 44000),
    Id(DYNMSG_TRANSLATOR, 44002),
    Id(DYNMSG_TRANSLATOR, 44003),
    Id(DYNMSG_TRANSLATOR, 44001),
    Id(DYNMSG_TRANSLATOR, 44004),
    Id(DYNMSG_END, 0),
};

// The submenus this module answers for itself: OnDynMessage hands this table to
// AnswerTableRequest. Each id here also has a DYNMSG_FUNCTION row in EditionRequests, which is
// what causes it to be asked for, so a new submenu needs a row in both tables, and one in
// EditionMenuTree to get a place in a menu. The value-initialised last row has id 0 and must stay
// last.
const s_DynFunction EditionFunctions[] = {
    Submenu(39500, u"&Notes"),
    Submenu(39501, u"&Administration"),
    Submenu(39502, u"&Database"),
    Submenu(39504, u"&Import/Export"),
    Submenu(39505, u"&Tasks"),
    Submenu(39506, u"&Business"),
    Submenu(39507, u"&Classifications"),
    s_DynFunction {},
};

// (object ID = table ID, object type, view); a record window shows its views
// in this order.
const s_DynViewPlace EditionViewPlaces[] = {
    {daoAUSER, 1, 43507},
    {daoJFILE3, 1, 38001},
    {daoJFILE3, 2, 38001},
    {daoNOTE, 1, 37517},
    {daoNOTE, 2, 37515},
    {daoNOTE, 3, 37515},
    {daoNOTE, 4, 37515},
    {daoNOTE, 5, 37515},
    {daoACCOUNT, 1, 41501},
    {daoACCOUNT, 1, 41506},
    {daoACCOUNT, 2, 41502},
    {daoACCOUNT, 2, 41506},
    {daoACCOUNT, 3, 41503},
    {daoACCOUNT, 3, 41506},
    {daoACCOUNT, 4, 41505},
    {daoJFILE3, 1, 37516},
    {daoJFILE3, 2, 38002},
    {daoJFILE3, 2, 37516},
    {daoACCOUNT, 1, 37516},
    {daoACCOUNT, 1, 38002},
    {daoACCOUNT, 1, 37006},
    {daoACCOUNT, 1, 42501},
    {daoACCOUNT, 2, 37516},
    {daoACCOUNT, 2, 38002},
    {daoACCOUNT, 2, 37006},
    {daoACCOUNT, 2, 42501},
    {daoACCOUNT, 3, 41507},
    {daoACCOUNT, 3, 37516},
    {daoACCOUNT, 3, 38002},
    {daoACCOUNT, 3, 37006},
    {daoACCOUNT, 3, 42501},
    {daoACCOUNT, 4, 41507},
    {daoACCOUNT, 4, 37516},
    {daoACCOUNT, 4, 38002},
    {daoACCOUNT, 4, 37006},
    {daoTASK, 1, 37007},
    {daoTASK, 2, 37008},
    {daoTASK, 3, 37018},
    {daoTASK, 3, 37013},
    {daoTASK, 2, 37516},
    {daoTASK, 2, 38002},
    {daoTASK, 2, 41507},
    {daoTASK, 3, 37028},
    {daoTASK, 3, 37516},
    {daoTASK, 3, 38002},
    {daoTASK, 3, 41507},
    {daoOPPORTUNITY, 1, 42502},
    {daoOPPORTUNITY, 1, 37516},
    {daoOPPORTUNITY, 1, 38002},
    {daoOPPORTUNITY, 1, 37006},
    {daoLINDEX, 1, 39015},
    {0, 0, 0},
};

// (function, places, parent function, view).
const s_DynFunctionPlace EditionMenuTree[] = {
    {41514, 0x11, 33084, 0},
    {43000, 0x11, 33084, 0},
    {38006, 0x11, 33084, 0},
    {37501, 0x11, 33084, 0},
    {37518, 0x11, 33084, 0},
    {37027, 0x11, 33084, 0},
    {39506, 0x1, 33084, 0},
    {33108, 0x1, 33084, 0},
    {39504, 0x1, 33084, 0},
    {33108, 0x1, 33084, 0},
    {39501, 0x1, 33084, 0},
    {39502, 0x1, 39501, 0},
    {39507, 0x1, 39501, 0},
    {43504, 0x11, 39502, 0},
    {43501, 0x11, 39502, 0},
    {43500, 0x11, 39502, 0},
    {39000, 0x11, 39507, 0},
    {39014, 0x11, 39507, 0},
    {41515, 0x11, 39507, 0},
    {42500, 0x11, 39506, 0},
    {42504, 0x11, 39506, 0},
    {33086, 0x8, 0, 37501},
    {37510, 0x8, 33086, 37501},
    {37513, 0x8, 33086, 37501},
    {37512, 0x8, 33086, 37501},
    {37511, 0x8, 33086, 37501},
    {37514, 0x8, 33086, 37501},
    {37509, 0x8, 0, 37501},
    {37507, 0x8, 37509, 37501},
    {37506, 0x8, 37509, 37501},
    {37508, 0x8, 37509, 37501},
    {33108, 0x8, 0, 37501},
    {33074, 0x8, 0, 37501},
    {37509, 0x8, 0, 37518},
    {37507, 0x8, 37509, 37518},
    {37506, 0x8, 37509, 37518},
    {37508, 0x8, 37509, 37518},
    {33086, 0x8, 0, 37516},
    {37510, 0x8, 33086, 37516},
    {37513, 0x8, 33086, 37516},
    {37512, 0x8, 33086, 37516},
    {37511, 0x8, 33086, 37516},
    {37514, 0x8, 33086, 37516},
    {37509, 0x8, 0, 37516},
    {37507, 0x8, 37509, 37516},
    {37506, 0x8, 37509, 37516},
    {37508, 0x8, 37509, 37516},
    {33062, 0x8, 0, 37516},
    {33086, 0x8, 0, 38000},
    {38003, 0x8, 33086, 38000},
    {38004, 0x8, 33086, 38000},
    {38005, 0x8, 0, 38000},
    {33062, 0x8, 0, 38000},
    {33108, 0x8, 0, 38000},
    {33074, 0x8, 0, 38000},
    {33086, 0x8, 0, 38002},
    {38003, 0x8, 33086, 38002},
    {38004, 0x8, 33086, 38002},
    {38005, 0x8, 0, 38002},
    {33062, 0x8, 0, 38002},
    {33086, 0x8, 0, 41500},
    {41510, 0x8, 33086, 41500},
    {41511, 0x8, 33086, 41500},
    {41512, 0x8, 33086, 41500},
    {41513, 0x8, 33086, 41500},
    {33062, 0x8, 0, 41500},
    {33108, 0x8, 0, 41500},
    {33074, 0x8, 0, 41500},
    {33086, 0x8, 0, 41507},
    {41510, 0x8, 33086, 41507},
    {41511, 0x8, 33086, 41507},
    {41512, 0x8, 33086, 41507},
    {41513, 0x8, 33086, 41507},
    {33062, 0x8, 0, 41507},
    {33086, 0x8, 0, 37006},
    {37022, 0x8, 33086, 37006},
    {37023, 0x8, 33086, 37006},
    {37026, 0x8, 0, 37006},
    {33062, 0x8, 0, 37006},
    {33086, 0x8, 0, 37027},
    {37022, 0x8, 33086, 37027},
    {37023, 0x8, 33086, 37027},
    {37026, 0x8, 0, 37027},
    {33108, 0x8, 0, 37027},
    {33074, 0x8, 0, 37027},
    {33086, 0x8, 0, 43008},
    {37022, 0x8, 33086, 43008},
    {37023, 0x8, 33086, 43008},
    {33055, 0x8, 0, 43008},
    {37026, 0x8, 0, 43008},
    {33052, 0x8, 0, 43008},
    {33086, 0x8, 0, 43001},
    {37022, 0x8, 33086, 43001},
    {37023, 0x8, 33086, 43001},
    {33055, 0x8, 0, 43001},
    {37026, 0x8, 0, 43001},
    {33052, 0x8, 0, 43001},
    {33086, 0x8, 0, 43002},
    {37022, 0x8, 33086, 43002},
    {37023, 0x8, 33086, 43002},
    {33055, 0x8, 0, 43002},
    {37026, 0x8, 0, 43002},
    {33052, 0x8, 0, 43002},
    {33055, 0x8, 0, 37028},
    {37026, 0x8, 0, 37028},
    {33052, 0x8, 0, 37028},
    {37030, 0x8, 0, 37028},
    {33062, 0x8, 0, 37028},
    {33086, 0x8, 0, 42500},
    {42503, 0x8, 33086, 42500},
    {33108, 0x8, 0, 42500},
    {33074, 0x8, 0, 42500},
    {33074, 0x8, 0, 42504},
    {33086, 0x8, 0, 42501},
    {42503, 0x8, 33086, 42501},
    {33086, 0x8, 0, 43500},
    {43505, 0x8, 33086, 43500},
    {33108, 0x8, 0, 43500},
    {33074, 0x8, 0, 43500},
    {33074, 0x8, 0, 43501},
    {33074, 0x8, 0, 39000},
    {33074, 0x8, 0, 39014},
    {33074, 0x8, 0, 41515},
    {0, 0, 0, 0},
};

// The options whose requests OnDynMessage answers from this module. Each name also has a
// DYNMSG_OPTION row in EditionRequests, while names that occur only there, such as inipath, are
// left to other modules' answers. The first five are those the "Defaults" page reads and stores,
// so the spelling must match the names used there. There is no end row; the length is part of the
// type, so a new name also changes the 6 here and in the header's declaration.
const char16_t* const EditionStoredOptions[6] = {u"gridmax", u"deflang1", u"deflang2", u"deflang3",
                                                   u"defcountry", u"useraccount"};

// The number of requests without the closing row.
int RequestCount()
{
    // The test looks at the type because the option and command rows carry a name instead of an
    // id. The row type is given explicitly since a lambda does not take part in deducing a
    // function pointer parameter; it converts only once T is known, and it may not capture
    // anything.
    return CountUntilZero<s_DynMessage>(EditionRequests, [](const s_DynMessage& m) { return m.type == DYNMSG_END; });
}

// Gives 7 for the table above: the seven submenus, without the empty last row.
int FunctionCount()
{
    return CountUntilZero<s_DynFunction>(EditionFunctions, [](const s_DynFunction& f) { return f.id == 0; });
}

// Counts placements, not views. One view may be placed several times, as 37516 is for files,
// accounts, tasks and opportunities, and each placement counts.
int ViewPlaceCount()
{
    // A zero object ID ends the table, the same condition on which the loop in Loaded stops, so
    // both see the same rows.
    return CountUntilZero<s_DynViewPlace>(EditionViewPlaces, [](const s_DynViewPlace& p) { return p.oid == 0; });
}

// Counts the rows of the menu table, not distinct functions: 33086, for one, has a row for each
// view whose menu shows it.
int MenuRowCount()
{
    // Only functionID can mark the end. A parent of 0 and a view of 0 both occur in ordinary rows,
    // such as {33086, 0x8, 0, 37501} and {41514, 0x11, 33084, 0}, so testing either of them would
    // cut the table short.
    return CountUntilZero<s_DynFunctionPlace>(EditionMenuTree,
                                              [](const s_DynFunctionPlace& p) { return p.functionID == 0; });
}

} // namespace zq::edition
