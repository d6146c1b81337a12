// The picture button of the person and company forms.
#include "modules/accounts/CPictureButton.h"

#include "core/AppMessageBox.h"
#include "core/CGlobalMem.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
const QString DecodeFailed = QStringLiteral("JPEG picture decompression failed.");
}

CPictureButton::CPictureButton(QWidget* parent)
    : QPushButton(parent)
{
}

// An empty blob counts as a success: the button then holds no picture and the result is 1. As
// SetPicture does the work, loading also sends the change notice to the form.
int CPictureButton::SetFromBlob(const CLongBinary& blob)
{
    CJpegImage picture;
    if (picture.LoadFromBlob(blob) != 0)
        return 0;
    SetPicture(picture);
    return 1;
}

bool CPictureButton::GetToBlob(CLongBinary& blob) const { return m_picture.SaveToBlob(blob) == 0; }

void CPictureButton::SetPicture(const CJpegImage& picture)
{
    m_picture = picture;
    update();
    SendChange();
}

// Sends no notice to the form; the Clear command in OnCommand sends it itself after this call.
void CPictureButton::ClearPicture()
{
    m_picture.Clear();
    m_text.clear();
    update();
}

QString CPictureButton::InfoText() const
{
    if (m_picture.IsEmpty())
        return {};
    // A 600 x 500 picture of 20,480 bytes at quality 60 reads "600 x 500 (20.0 kB), Q 60".
    return QStringLiteral("%1 x %2 (%3 kB), Q %4")
        .arg(m_picture.Width())
        .arg(m_picture.Height())
        .arg(m_picture.Size() / 1024.0, 0, 'f', 1)
        .arg(m_picture.Quality());
}

bool CPictureButton::OnCommand(unsigned id)
{
    switch (id) {
    case CmdCopy: {
        if (m_picture.IsEmpty())
            return false;
        const QByteArray dib = m_picture.Decode();
        if (dib.isEmpty()) {
            AppMessageBox(DecodeFailed);
            return false;
        }
        const int width = zq::accounts::DibWidth(dib), height = zq::accounts::DibHeight(dib);
        // The image only points into `dib`, whose rows start after the 40 header bytes. The
        // mirrored image made below has its own pixels, so the clipboard does not depend on `dib`.
        const QImage image(reinterpret_cast<const uchar*>(dib.constData()) + 40, width, height,
                           zq::accounts::DibRowBytes(width, 24), QImage::Format_BGR888);
        QApplication::clipboard()->setImage(image.mirrored(false, true));  // the DIB's rows are bottom-up
        return true;
    }
    case CmdPaste: {
        const QImage image = QApplication::clipboard()->image();
        if (image.isNull())
            return false;  // nothing to paste: nothing said
        // The paste goes into a picture of its own; the button's picture is replaced only after it
        // was accepted.
        CJpegImage picture;
        QString message;
        if (!picture.PasteImage(image, message)) {
            if (!message.isEmpty())
                AppMessageBox(message);
            return false;
        }
        SetPicture(picture);
        return true;
    }
    case CmdClear:
        if (m_picture.IsEmpty())
            return false;
        ClearPicture();
        SendChange();
        return true;
    default:
        return false;
    }
}

void CPictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Draws the frame alone, without the button's label, so that the picture or the text takes
    // that place. A picture that cannot be decoded leaves just the frame.
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    if (!m_picture.IsEmpty())
        m_picture.Draw(painter, inner);
    else
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void CPictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The right button opens the menu at the mouse and is not passed on; the others keep their
    // usual click behaviour.
    if (event->button() == Qt::RightButton) {
        ShowMenu(event->globalPosition().toPoint());
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void CPictureButton::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends repeated releases; leaving those out opens the menu once, when the key is
    // really let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        ShowMenu(mapToGlobal(QPoint(20, 20)));
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void CPictureButton::ShowMenu(const QPoint& global)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy picture"))->setData(CmdCopy);
    menu.addAction(QStringLiteral("Paste picture"))->setData(CmdPaste);
    menu.addAction(QStringLiteral("Clear picture"))->setData(CmdClear);
    menu.addSeparator();
    menu.addAction(InfoText())->setEnabled(false);
    // A menu closed without a choice gives null. Only the three commands carry data; the
    // information line has none and is disabled.
    if (QAction* chosen = menu.exec(global); chosen && chosen->data().isValid())
        OnCommand(chosen->data().toUInt());
}

void CPictureButton::SendChange()
{
    // The notification code fills the upper 16 bits and the control's ID the lower 16: an ID of
    // 1001 gives 0x030003E9.
    const zq::win::WPARAM wParam = (zq::win::WPARAM(NotifyChange) << 16) | (zq::win::ctrlId(this) & 0xFFFF);
    zq::win::MsgTarget* form = nullptr;
    // The nearest ancestor that takes messages gets the notice, however many plain widgets lie
    // between; without one nothing is sent.
    for (QWidget* w = parentWidget(); w && !form; w = w->parentWidget())
        form = dynamic_cast<zq::win::MsgTarget*>(w);
    if (form)
        zq::win::sendMsg(form, zq::win::WM_COMMAND_ID, wParam, reinterpret_cast<zq::win::LPARAM>(this));
}
