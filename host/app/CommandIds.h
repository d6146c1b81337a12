// Command and resource IDs of the program's menus, bars and dialogs (the
// numbers modules and stored settings use).
#pragma once

namespace zq::app::cmd {

// Gathers the numbers in one unscoped enum based on int, so a value converts without a cast and
// compares directly with the plain int id that CZqDesk::OnCommand and CommandState take. Each
// value is written out instead of counted up, so adding or moving an entry shifts no other;
// changing a number breaks the match with modules and stored settings.
enum : int {
    MenuConnected = 158,
    MenuNotConnected = 208,

    Help = 9,
    ToolbarStandard = 160,
    ToolbarLanguages = 192,
    RecordNew = 33050,
    Refresh = 33051,
    RecordDelete = 33052,
    RecordOpen = 33055,
    Shares = 33058,
    Translations = 33059,
    RecordDuplicate = 33063,
    RecordDetails = 33065,
    ChangeOwner = 33067,
    FindRID = 33068,
    FindText = 33069,
    ChangeOriginalLanguage = 33070,
    HideSelection = 33074,
    SaveUserInterface = 33083,
    ChangeLanguage = 33096,
    Connect = 33098,
    Disconnect = 33099,
    Language1 = 33100,
    Language2 = 33101,
    Language3 = 33102,
    Preferences = 33104,
    ProfileEditor = 33105,
    ToolWindow = 33107,
    GeneralPage = 33110,
    OpenByRID = 33329,
    RecordInfo = 33856,
    ToggleRefresh = 33934,
    ToggleChangeNotices = 33949,
    EditCopy = 57634,
    EditCut = 57635,
    EditPaste = 57637,
    WindowArrange = 57649,
    WindowCascade = 57650,
    WindowTileHorz = 57651,
    WindowTileVert = 57652,
    About = 57664,
    AppExit = 57665,
    StatusBar = 59393,
};

} // namespace zq::app::cmd
