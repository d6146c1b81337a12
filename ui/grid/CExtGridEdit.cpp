// CExtGrid: in-place editing. An editor chosen by the column's domain opens
// over the cell; a commit asks the owner (WM_GRID_CELLCHANGED) and stores the
// value only when the owner accepts it. Check cells toggle, action cells hand
// the click to the owner, and the empty last line asks for a new record.
#include "ui/grid/CExtGrid.h"

#include "core/AppMessageBox.h"
#include "core/AppMessageBoxBeside.h"
#include "core/CAppLog.h"
#include "core/CTimestamp.h"
#include "platform/qtlayer/PasteGuard.h"
#include "ui/CDateEdit.h"
#include "ui/CExtCombo.h"
#include "ui/EditorCreators.h"
#include "ui/WindowHelpers.h"
#include "ui/grid/GridDates.h"
#include "ui/grid/OneLineText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using namespace zq::grid;
using zq::win::WM_GRID_CELLCHANGED;

namespace {

// Reads the typed text by the widget's type. A widget that is neither kind of text edit gives an
// empty string, so CommitEditor uses this for the number and text domains and reads combos and
// date edits in their own way.
QString editorText(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        return plain->toPlainText();
    return {};
}

// Does nothing to an editor of another type, such as the combos: after the Delete key these go to
// EndEdit with the selection they opened with.
void clearEditor(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->clear();
}

void selectAllText(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        plain->selectAll();
        // selectAll leaves the cursor at the end of the text, so a long text is scrolled to its
        // end.
        plain->ensureCursorVisible();
    }
}

// The number edit of the int domains, which also takes a minus sign.
QLineEdit* createSignedNumberEdit(QWidget* parent, const QRect& rect)
{
    QLineEdit* edit = zq::ui::CreateNumberEdit(parent, rect);
    // The pattern also lets an empty text, a lone minus sign and more digits than the type holds
    // pass. The conversion in CommitEditor refuses the last two and gives the empty text its own
    // meaning. The edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
    return edit;
}

// The property a choice list carries once an item was chosen in it.
constexpr const char* ChoiceConfirmed = "zqChoiceConfirmed";

// Tells CommitEditor which texts go through OneLineText before they are stored. Memos and long
// texts are left out, as their editors take line breaks.
bool IsOneLineText(const s_GridColumn& col)
{
    return col.domain == GD_TWOCHAR || (col.domain == GD_EDITTEXT && !(col.flags & EditTextLong));
}

// The change record of a cell as the owner receives it.
s_GridCellChange changeOf(int row, int column, int ctrlID, bool byMouse = false, int code = 0)
{
    // Old and new values and texts stay at their defaults here; the caller fills in what its
    // domain has before the record goes to the owner. The column is the definition's index, not
    // the display position.
    s_GridCellChange change;
    change.row = row;
    change.column = column;
    change.ctrlID = ctrlID;
    change.byMouse = byMouse ? 1 : 0;
    change.code = code;
    return change;
}

} // namespace

// Climbs from the widget through its parents, so a widget inside an editor, such as the viewport
// of a multi-line edit, also finds the grid. Null when the widget belongs to no open editor.
CExtGrid* CExtGrid::EditingGridOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto* grid = qobject_cast<CExtGrid*>(w->parentWidget());
        if (grid && grid->m_editor && grid->m_editor == w)
            return grid;
    }
    return nullptr;
}

// Takes grid coordinates: row 0 is the header and column 0 lies before the data columns. With
// Rows() at 5, r = 1 to 3 are data rows 0 to 2 and r = 4 is the empty last line. Returns 0 when
// the position is no usable cell, which makes keyPressEvent pass Enter on to the base grid, and 1
// otherwise, even if no editor opened.
int CExtGrid::BeginEdit(int r, int c, bool byMouse, int /*ctrlID*/, int code)
{
    if (m_readOnly || m_busy)
        return 1;
    // The cell being typed in is finished first; where the user keeps a
    // value the list refused, the editor stays in its cell.
    if (m_editor && !FinishEdit())
        return 1;
    // Set only after FinishEdit, because EndEdit does nothing while the grid is busy and the old
    // value could not be committed. From here on the flag keeps calls that come back through the
    // owner from starting or ending an edit.
    m_busy = true;
    // A mouse edit needs the last mouse position inside this very cell; a click elsewhere must not
    // open the current cell.
    if (byMouse && !CellRect(r, c).contains(LastMousePos())) {
        m_busy = false;
        return 0;
    }
    if (r < 1 || r >= Rows() || c < 0 || c >= Cols()) {
        m_busy = false;
        return 0;
    }
    if (r == Rows() - 1) {
        // The empty last line: the Insert key or a left double-click asks for
        // a new record; a typed character never does.
        if (m_allowNew && ((!byMouse && code == EditByInsert) || (byMouse && code == EditByDblClick)))
            SendToOwner(zq::win::WM_COMMAND_ID, CmdNewRecord, 0);
        m_busy = false;
        return 1;
    }
    const int row = r - 1;
    // Where whole rows are selected, the current row follows the edit before the editor opens.
    if (m_rowSelect && m_curRow != row)
        SetCurRow(row);
    if (c > 0) {
        const s_GridColumn* col = GetColumnAt(c - 1);
        // The column must be editable and the single cell not locked. GetCell also makes a row not
        // made yet, so the flags read here are filled in.
        if (col && col->editable && !(m_data.GetCell(row, c - 1).flags & CellLocked)) {
            if (m_editor)
                CancelEdit();
            m_editRow = r;
            m_editCol = c;
            // Check and action cells do their work inside CreateEditor and return null, as does a
            // choice list the owner declines to fill. Control then falls through to the end, where
            // the position is noted and 1 returned.
            if (QWidget* editor = CreateEditor(*col, row, c - 1, EditorRect(*col, r, c), code, byMouse)) {
                // Typed in the list's own font, as the cell shows the text,
                // not in the forms' larger control font.
                editor->setFont(font());
                m_editor = editor;
                editor->installEventFilter(this);
                editor->show();
                editor->setFocus(Qt::OtherFocusReason);
                m_busy = false;
                // For a mouse edit the code describes the click and is no character to type.
                if (!byMouse)
                    SendCharToEditor(code);
                return 1;
            }
        }
    }
    m_editRow = r;
    m_editCol = c;
    m_busy = false;
    return 1;
}

// The editor starts at the cell's top left corner and may reach beyond the cell. A cell 20 high
// gives 21 for a plain editor, 121 for a memo and 221 for a long text without
// EditTextNoExtraHeight.
QRect CExtGrid::EditorRect(const s_GridColumn& col, int r, int c) const
{
    const QRect cell = CellRect(r, c);
    QRect rect(cell.left(), cell.top(), cell.width(), cell.height() + 1);
    if (col.domain == GD_MEMO) {
        rect.setHeight(rect.height() + 100);
    } else if (col.domain == GD_EDITTEXT) {
        if ((col.flags & EditTextLong) && !(col.flags & EditTextNoExtraHeight))
            rect.setHeight(rect.height() + 200);
        // The width flags multiply and the result is cut to whole pixels once at the end: a width
        // of 100 with EditTextWider and EditTextWide gives 100 * 1.25 * 1.5 = 187.5, so 187.
        double w = rect.width();
        if (col.flags & EditTextWider)
            w *= 1.25;
        if (col.flags & EditTextWide)
            w *= 1.5;
        if (col.flags & EditTextDouble)
            w *= 2;
        rect.setWidth(int(w));
    }
    return rect;
}

void CExtGrid::PlaceEditor()
{
    // An editor held through a refill stays where it is, since m_editRow need not be its record's
    // row then.
    if (!m_editor || m_heldEdit)
        return;
    if (const s_GridColumn* col = GetColumnAt(m_editCol - 1))
        m_editor->setGeometry(EditorRect(*col, m_editRow, m_editCol));
}

// Takes the data row and the display position, both from 0. The editor returned is a child of the
// grid and becomes m_editor in BeginEdit; DestroyEditor deletes it. Null means that there is
// nothing to type in, not that the edit failed.
QWidget* CExtGrid::CreateEditor(const s_GridColumn& col, int row, int p, const QRect& rect, int code, bool byMouse)
{
    s_GridCell& cell = m_data.GetCell(row, p);
    // Back to grid coordinates, which TextMatrix and SetCellText take; the data calls use row and
    // p.
    const int r = row + 1, c = p + 1;
    switch (col.domain) {
    case GD_YESNO: {
        QComboBox* combo = zq::ui::CreateYesNoCombo(this, rect);
        zq::ui::SelectYesNo(combo, cell.value.Int() != 0);
        // Posted rather than called, so that the edit ends after the combo has finished with its
        // own signal. Picking the item already selected sends activated too, and so closes the
        // editor as well.
        connect(combo, &QComboBox::activated, this, [this] { zq::win::postMsg(this, zq::win::WM_GRID_ENDEDIT, 0, 0); });
        return combo;
    }
    case GD_DATE: {
        CDateEdit* edit = zq::ui::CreateDateEdit(this, rect);
        edit->SetDate(DateToTimestamp(cell.value.Date()), col.flags);
        zq::ui::SetEditTextSelectFirst(edit, TextMatrix(r, c));
        return edit;
    }
    case GD_INT64: {
        QLineEdit* edit = createSignedNumberEdit(this, rect);
        zq::ui::SetWindowTextOf(edit, TextMatrix(r, c));
        return edit;
    }
    case GD_INT: {
        QLineEdit* edit = createSignedNumberEdit(this, rect);
        zq::ui::SetEditTextSelectAll(edit, TextMatrix(r, c));
        return edit;
    }
    case GD_EDITTEXT: {
        if (!cell.HasText())
            return nullptr;
        const bool longText = col.flags & EditTextLong;
        QWidget* editor = nullptr;
        if (longText) {
            editor = zq::ui::CreateMultiLineEdit(this, rect);
        } else {
            auto* line = new QLineEdit(this);
            line->setGeometry(rect);
            if (col.flags & EditTextDigits)
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
            if (col.flags & EditTextCapitals)
                connect(line, &QLineEdit::textEdited, line, [line](const QString& t) {
                    // setText moves the cursor to the end, so its place is kept and put back: a
                    // "b" typed between A and C gives "ABC" with the cursor still after the B.
                    // setText does not send textEdited, so this handler does not call itself.
                    const int pos = line->cursorPosition();
                    line->setText(t.toUpper());
                    line->setCursorPosition(pos);
                });
            editor = line;
        }
        zq::ui::SetWindowTextOf(editor, cell.str);
        if (col.flags & EditTextSelected)
            selectAllText(editor);
        return editor;
    }
    case GD_TWOCHAR: {
        QLineEdit* edit = zq::ui::CreateTwoCharEdit(this, rect);
        zq::ui::SetEditTextSelectAll(edit, cell.str);
        return edit;
    }
    case GD_MEMO: {
        QPlainTextEdit* edit = zq::ui::CreateMultiLineEdit(this, rect);
        edit->setPlainText(cell.str);
        // With the whole memo selected, a character that started the edit replaces the text.
        selectAllText(edit);
        return edit;
    }
    case GD_CHOICE: {
        CExtCombo* combo = zq::ui::CreateChoiceList(this, rect);
        // The request lives on the stack and holds only during the call. The owner fills the combo
        // there and then; a nonzero answer means no list, and the combo can be deleted at once
        // because it is neither connected nor set as m_editor yet.
        s_GridCellRequest req{row, col.index, CtrlId(), cell.key, 0};
        if (SendToOwner(zq::win::WM_GRID_FILLCHOICES, reinterpret_cast<zq::win::WPARAM>(&req), reinterpret_cast<zq::win::LPARAM>(combo))) {
            delete combo;
            return nullptr;
        }
        if (col.flags)
            combo->SortItems();  // a sorted list: the owner's choices in text order
        // An entry without text under key 0. An empty list gets it too, so that there is something
        // to open.
        if (col.addEmptyChoice || combo->count() == 0)
            combo->AddItem(QString(), 0, 0);
        // A key no item has selects nothing, so that closing the list changes nothing.
        if (!combo->SelectItem(cell.key))
            combo->setCurrentIndex(-1);
        connect(combo, &QComboBox::activated, this, [this, combo] {
            combo->setProperty(ChoiceConfirmed, true);
            zq::win::postMsg(this, zq::win::WM_GRID_ENDEDIT, 0, 0);
        });
        // The list closed without a choice cancels the edit. The choice of an
        // item closes the list first and confirms it right after, so the
        // question waits until both have happened.
        connect(combo, &CExtCombo::popupHidden, this, [this, combo] {
            // Cleared at each closing, so that an item confirmed earlier, whose value the owner
            // then refused, does not count as the choice of this opening.
            combo->setProperty(ChoiceConfirmed, false);
            QMetaObject::invokeMethod(this, [this, list = QPointer<CExtCombo>(combo)] {
                // When this queued call runs, the combo may be deleted or another editor open; the
                // QPointer and the comparison with m_editor keep it from ending the wrong edit.
                if (list && m_editor == list && !list->property(ChoiceConfirmed).toBool())
                    zq::win::postMsg(this, zq::win::WM_GRID_ENDEDIT, 1, 0);
            }, Qt::QueuedConnection);
        });
        return combo;
    }
    case GD_CHECK: {
        const int oldState = cell.value.Int();
        // Any state other than 0 toggles to 0: both 1 and 2 become 0, and 0 becomes 1.
        const int newState = oldState == 0 ? 1 : 0;
        // Only columns with askToggle put the question to the owner first, where an answer of 0
        // leaves the check as it is. The others toggle at once.
        if (col.askToggle) {
            s_GridCellChange change = changeOf(row, col.index, CtrlId(), byMouse, code);
            change.oldValue = GridValue::FromInt(oldState);
            change.newValue = GridValue::FromInt(newState);
            if (!SendToOwner(WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0))
                return nullptr;
        }
        SetCheck(row, col.index, newState);
        return nullptr;
    }
    case GD_ACTION: {
        // For a click the column's flags are a mask of the mouse codes that start the action, so
        // flags of 0 let no click start it. From the keyboard Enter alone does.
        const bool start = byMouse ? (code & col.flags) != 0 : code == EditByEnter;
        if (!start)
            return nullptr;
        s_GridCellChange change = changeOf(row, col.index, CtrlId(), byMouse, code);
        // Nothing changes yet, so old and new value are the same. The owner returns the text to
        // show in newText, which goes into the cell if the answer is nonzero.
        change.oldValue = change.newValue = cell.value;
        if (SendToOwner(WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0))
            SetCellText(r, c, change.newText);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void CExtGrid::SendCharToEditor(int code)
{
    // Typed characters (and Space) reach the new editor as if typed there;
    // Enter, Insert, Delete and Ctrl+V only start editing.
    if (!m_editor || code < 32 || code == EditByInsert)
        return;
    const QString text = QString(QChar(char16_t(code)));
    // Text edits insert the text of the event, so no key code is needed. Sent as a key press
    // rather than set as text, the character replaces a selection and passes the validator.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(m_editor, &press);
}

// True for memos and long texts, false for the other editors and when none is open.
bool CExtGrid::IsMultiLineEditor() const
{
    return qobject_cast<QPlainTextEdit*>(m_editor.data()) != nullptr;
}

void CExtGrid::DestroyEditor()
{
    QWidget* editor = m_editor;
    // Cleared before the widget is hidden: hiding takes the focus away, and whatever that sets off
    // must find no open editor to commit or close a second time.
    m_editor = nullptr;
    m_heldEdit.reset();
    if (!editor)
        return;
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later, because the call may come from one of the editor's own events, which still
    // has to return into the widget.
    editor->deleteLater();
}

// Closes the editor without storing anything. EndEdit also calls it after a successful commit,
// when the value is already in the cell.
void CExtGrid::CancelEdit()
{
    if (!m_editor)
        return;
    // Asked before the editor is hidden, which would take its focus. The grid takes the focus back
    // only if the editor had it, so a control the user has moved to keeps it.
    const bool hadFocus = m_editor->hasFocus();
    DestroyEditor();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

// Names the record being edited by key and rID, which stay true when row numbers change. PeekRow
// is enough for both and does not make the row. Empty while the editor is held, since m_editRow
// cannot be relied on then.
std::optional<CExtGrid::RowIdentity> CExtGrid::EditedRow() const
{
    if (!m_editor || m_heldEdit || !m_data.IsValidRow(m_editRow - 1))
        return std::nullopt;
    const s_GridRow& row = m_data.PeekRow(m_editRow - 1);
    return RowIdentity {row.key, row.rID};
}

// True when no editor is left open, whether the value was stored, unchanged or given up; false
// when the user chose to stay in the cell.
bool CExtGrid::FinishEdit()
{
    if (!m_editor)
        return true;
    EndEdit();
    if (!m_editor)
        return true;
    // Refused: the list said why; the typed value goes only on the user's
    // word, asked beside the cell that shows it.
    if (AppMessageBoxBeside(QStringLiteral("Changes will be lost. Do you want to continue ?"), QString(),
                            MB_OKCANCEL | MB_ICONQUESTION, m_editor)
        != IDOK) {
        // The editor can be gone by now, as events are handled while the message box is open.
        if (m_editor)
            m_editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    CancelEdit();
    return true;
}

void CExtGrid::EndEdit()
{
    // Held through a refill, the editor has no row until it is put over its
    // record's row again: nothing is committed to another record meanwhile.
    if (!m_editor || m_busy || m_heldEdit)
        return;
    const int row = m_editRow - 1;
    // If the grid became read-only, the row has gone or the row allows no editing, the typed value
    // is dropped without asking the owner.
    if (m_readOnly || !m_data.IsValidRow(row) || (m_data.GetRow(row).flags & RowNoEdit)) {
        CancelEdit();
        return;
    }
    // After a refusal the editor stays open with the typed text; FinishEdit recognizes a refusal
    // by this.
    if (CommitEditor())
        CancelEdit();
}

// True when the editor is to close: the value was taken or did not change.
bool CExtGrid::CommitEditor()
{
    const int row = m_editRow - 1, p = m_editCol - 1;
    const s_GridColumn* col = GetColumnAt(p);
    // Without a column or cell to store into, the answer is true, so that EndEdit closes the
    // editor.
    if (!col || !m_data.IsValidCell(row, p))
        return true;
    const s_GridCell& cell = m_data.GetCell(row, p);
    s_GridCellChange change = changeOf(row, col->index, CtrlId());
    // The domains below share one order: compare with the cell, fill the change record, ask, then
    // store. An unchanged value never reaches the owner. The record is captured by reference, so
    // the call sends what was filled in by then.
    auto ask = [&] { return SendToOwner(WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0) != 0; };
    // For text that does not convert to the column's number type: logs it and returns false, which
    // keeps the editor open.
    auto refuseInput = [&](const QString& text) {
        zq::RootLog().LogSource(QStringLiteral("CExtGrid::EndEdit"), LogLevel::Warning, u"'%s' is no valid value for column %i", text, col->index);
        return false;
    };

    switch (col->domain) {
    case GD_YESNO: {
        auto* combo = qobject_cast<QComboBox*>(m_editor.data());
        const int now = combo && combo->currentIndex() == 0 ? 1 : 0;
        // The stored value counts as yes when it is not 0. A cell holding 5 that is left on yes
        // compares as 1 and 1, and so keeps its 5.
        const int before = cell.value.Int() != 0 ? 1 : 0;
        if (now == before)
            return true;
        change.oldValue = GridValue::FromInt(before);
        change.newValue = GridValue::FromInt(now);
        change.oldText = before ? QStringLiteral("YES") : QStringLiteral("NO");
        change.newText = now ? QStringLiteral("YES") : QStringLiteral("NO");
        if (!ask())
            return false;
        SetCell(row, col->index, &now);
        return true;
    }
    case GD_DATE: {
        auto* edit = qobject_cast<CDateEdit*>(m_editor.data());
        CTimestamp ts;
        if (!edit || edit->GetDate(ts) != 0)
            return false;  // not a date: the editor stays open
        const double before = cell.value.Date();
        const double now = TimestampToDate(ts);
        if (now == before)
            return true;
        change.oldValue = GridValue::FromDate(before);
        change.newValue = GridValue::FromDate(now);
        if (!ask())
            return false;
        SetCell(row, col->index, ts);
        return true;
    }
    case GD_INT64: {
        const QString text = editorText(m_editor).trimmed();
        bool ok = true;
        // An empty edit stores 0 here; this domain has no separate "no value" as GD_INT has.
        const qlonglong now = text.isEmpty() ? 0 : text.toLongLong(&ok);
        if (!ok)
            return refuseInput(text);
        if (now == cell.value.Int64())
            return true;
        change.oldValue = cell.value;
        change.newValue = GridValue::FromInt64(now);
        if (!ask())
            return false;
        SetCell(row, col->index, std::int64_t(now));
        return true;
    }
    case GD_INT: {
        const QString text = editorText(m_editor).trimmed();
        bool ok = true;
        // An empty edit means "no value": shown empty again.
        const int now = text.isEmpty() ? (col->flags ? 0 : IntNoValue) : text.toInt(&ok);
        if (!ok)
            return refuseInput(text);
        // Emptying a cell that already holds IntNoValue is no change. Where the column has flags,
        // an empty edit counts as 0 instead, so a cell holding 7 changes to 0.
        if (now == cell.value.Int())
            return true;
        change.oldValue = cell.value;
        change.newValue = GridValue::FromInt(now);
        if (!ask())
            return false;
        SetCell(row, col->index, &now);
        return true;
    }
    case GD_EDITTEXT:
    case GD_MEMO:
    case GD_TWOCHAR: {
        QString now = editorText(m_editor);
        // A stored text left as it was stays as it is, even one that holds
        // a line break from before.
        if (now == cell.str)
            return true;
        if (IsOneLineText(*col))
            now = OneLineText(now);
        // Compared again, because a difference that OneLineText took out is no change either.
        if (now == cell.str)
            return true;
        change.oldText = cell.str;
        change.newText = now;
        if (!ask())
            return false;
        // Stores the text from the record, not `now`, so a text the owner corrected while being
        // asked is the one that goes into the cell.
        SetCell(row, col->index, change.newText);
        return true;
    }
    case GD_CHOICE: {
        auto* combo = qobject_cast<CExtCombo*>(m_editor.data());
        // Nothing is selected when the cell's key was not in the list and no item was picked; the
        // cell then keeps its key and text.
        if (!combo || combo->currentIndex() < 0)
            return true;
        const std::int64_t key = combo->GetItemKey(combo->currentIndex());
        const QString text = combo->currentText();
        // The key decides, not the text: another item with the same text is still a change.
        if (key == cell.key)
            return true;
        change.oldValue = GridValue::FromInt64(cell.key);
        change.newValue = GridValue::FromInt64(key);
        change.oldText = cell.text;
        change.newText = text;
        if (!ask())
            return false;
        SetCell(row, col->index, key, &text);
        return true;
    }
    default:
        return true;
    }
}

// Tells a long text from a memo, which has the same kind of widget but the opposite Enter keys.
bool CExtGrid::IsLongTextEditor() const
{
    const s_GridColumn* col = GetColumnAt(m_editCol - 1);
    return IsMultiLineEditor() && col && col->domain == GD_EDITTEXT;
}

void CExtGrid::CommitAndMove(bool forward)
{
    // Read before the commit, which runs the owner's code and may change the edit position.
    const int from = m_editCol;
    EndEdit();
    // The value was refused, so the cursor stays with the editor.
    if (m_editor)
        return;
    const int to = from + (forward ? 1 : -1);
    // Stays within the row and out of column 0: with Cols() at 5, Tab from column 4 and Shift+Tab
    // from column 1 commit but do not move.
    if (to >= 1 && to < Cols())
        SetCol(to);
    setFocus(Qt::TabFocusReason);
}

// Returns true when the key is used up here; false leaves it to the editor itself.
bool CExtGrid::HandleEditKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (IsLongTextEditor()) {
            // Long text: Enter commits like everywhere in the grid, Ctrl+Enter breaks the line.
            if (ctrl)
                static_cast<QPlainTextEdit*>(m_editor.data())->insertPlainText(QStringLiteral("\n"));
            else
                EndEdit();
            return true;
        }
        // In a memo Ctrl+Enter commits and plain Enter goes to the editor as a line break. In the
        // other editors Enter commits with or without Ctrl.
        if (ctrl || !IsMultiLineEditor()) {
            EndEdit();
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (ctrl)
            return false;
        // Shift+Tab may arrive as Key_Backtab or as Key_Tab with the Shift modifier; both go back.
        CommitAndMove(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    default:
        return false;
    }
}

void CExtGrid::keyPressEvent(QKeyEvent* event)
{
    if (!m_keysEdit || m_editor) {
        CMSHFlexGrid::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int id = CtrlId();
    if (ctrl && event->key() == Qt::Key_C) {
        CopyToClipboard(GetCellText(Row(), Col()));
        return;
    }
    if (ctrl && event->key() == Qt::Key_V) {
        BeginEdit(Row(), Col(), false, id, EditByPaste);
        // BeginEdit may have opened nothing or a combo; the clipboard goes into text edits alone.
        if (qobject_cast<QLineEdit*>(m_editor.data()) || qobject_cast<QPlainTextEdit*>(m_editor.data()))
            zq::win::Paste(m_editor.data());
        return;
    }
    // Other Ctrl combinations go to the base grid, so they do not start an edit with their letter.
    if (ctrl) {
        CMSHFlexGrid::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!BeginEdit(Row(), Col(), false, id, EditByEnter))
            CMSHFlexGrid::keyPressEvent(event);
        return;
    case Qt::Key_Insert:
        BeginEdit(Row(), Col(), false, id, EditByInsert);
        return;
    case Qt::Key_Delete:
        BeginEdit(Row(), Col(), false, id, EditByDelete);
        // The emptied editor takes the usual way through CommitEditor, so the owner is asked here
        // too. If the owner refuses, it stays open and empty.
        if (m_editor) {
            // The cell is emptied and committed.
            clearEditor(m_editor);
            EndEdit();
        }
        return;
    case Qt::Key_Space:
        BeginEdit(Row(), Col(), false, id, EditBySpace);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // One printable character starts the edit, and its code is passed on so that SendCharToEditor
    // can type it. Other keys, such as the arrows, go to the base grid.
    if (text.size() == 1 && text.at(0).isPrint()) {
        BeginEdit(Row(), Col(), false, id, text.at(0).unicode());
        return;
    }
    CMSHFlexGrid::keyPressEvent(event);
}
