// The picture button as a form holds it (offscreen): stored pictures shown or
// refused, the change notice, the info line, and the copy, paste and clear
// commands through the real clipboard.
#include "modules/accounts/CPictureButton.h"

#include "core/AppMessageBox.h"
#include "core/CGlobalMem.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstring>

namespace {

constexpr int PictureControl = 1234;

// The application comes before any widget.
struct ApplicationFirst {
    ApplicationFirst() { zq::test::ensureApplication(); }
};

// A form that counts the button's EN_CHANGE notices.
class Form : private ApplicationFirst, public QWidget, public zq::win::MsgTarget
{
public:
    Form()
    {
        button = new CPictureButton(this);
        zq::win::setCtrlId(button, PictureControl);
        button->setGeometry(0, 0, 120, 100);
    }
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_COMMAND_ID && (wParam >> 16) == CPictureButton::NotifyChange
            && (wParam & 0xFFFF) == PictureControl)
            ++changes;
        return 0;
    }
    CPictureButton* button = nullptr;
    int changes = 0;
};

CJpegImage Red(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    CJpegImage picture;
    QString message;
    EXPECT_TRUE(picture.PasteImage(image, message)) << message.toStdString();
    return picture;
}

TEST(PictureButton, StoredPicturesAreShownOrRefusedQuietly)
{
    Form form;
    CLongBinary blob;
    ASSERT_EQ(Red(30, 20).SaveToBlob(blob), 0);
    EXPECT_EQ(form.button->SetFromBlob(blob), 1);
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(form.button->Picture().Width(), 30);
    EXPECT_EQ(form.button->InfoText(), QStringLiteral("30 x 20 (%1 kB), Q 60")
                                           .arg(form.button->Picture().Size() / 1024.0, 0, 'f', 1));

    // Bytes that are no picture leave the button as it was, without a word.
    zq::MessageAnswerer answers;
    CLongBinary junk;
    junk.m_hData = zq::GlobalAlloc(5);
    std::memset(zq::GlobalLock(junk.m_hData), 0x42, 5);
    zq::GlobalUnlock(junk.m_hData);
    junk.m_dwDataLength = 5;
    EXPECT_EQ(form.button->SetFromBlob(junk), 0);
    EXPECT_EQ(form.button->Picture().Width(), 30);
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(answers.Count(), 0);

    CLongBinary back;
    ASSERT_TRUE(form.button->GetToBlob(back));
    EXPECT_EQ(back.m_dwDataLength, blob.m_dwDataLength);
    form.button->grab();  // paints with the picture
}

TEST(PictureButton, CopyPasteAndClearGoThroughTheClipboard)
{
    Form form;
    zq::MessageAnswerer answers;
    // Clear and copy without a picture do nothing.
    EXPECT_FALSE(form.button->OnCommand(CPictureButton::CmdClear));
    EXPECT_FALSE(form.button->OnCommand(CPictureButton::CmdCopy));

    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QApplication::clipboard()->setImage(blue);
    ASSERT_TRUE(form.button->OnCommand(CPictureButton::CmdPaste));
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(form.button->Picture().Width(), 40);
    EXPECT_EQ(form.button->Picture().Quality(), 60);

    // Copied back: the picture upright on the clipboard.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(form.button->OnCommand(CPictureButton::CmdCopy));
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(40, 30));
    EXPECT_GT(qBlue(copied.pixel(2, 2)), 200);
    EXPECT_LT(qRed(copied.pixel(2, 2)), 60);

    // Too big a picture is refused with the message; the old one stays.
    QApplication::clipboard()->setImage(QImage(601, 10, QImage::Format_RGB32));
    EXPECT_FALSE(form.button->OnCommand(CPictureButton::CmdPaste));
    EXPECT_TRUE(answers.LastText().startsWith(QStringLiteral("Picture error - supported format max: 600x500")));
    EXPECT_EQ(form.button->Picture().Width(), 40);
    EXPECT_EQ(form.changes, 1);

    ASSERT_TRUE(form.button->OnCommand(CPictureButton::CmdClear));
    EXPECT_TRUE(form.button->Picture().IsEmpty());
    EXPECT_EQ(form.button->InfoText(), QString());
    EXPECT_EQ(form.changes, 2);
}

} // namespace
