// CPictureButton: the push button that shows a person's photograph or a
// company's logo, fitted inside its frame, with a context menu (right mouse
// button or the space bar) to copy, paste and clear the picture and a line
// giving its size and quality. A new picture tells the form through
// WM_COMMAND with EN_CHANGE (0x300), so that the form marks itself modified.
#pragma once

#include "modules/accounts/CJpegImage.h"

#include <QPushButton>

class CLongBinary;

class CPictureButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr unsigned CmdCopy = 57634;
    static constexpr unsigned CmdPaste = 57637;
    static constexpr unsigned CmdClear = 57635;
    static constexpr unsigned NotifyChange = 0x300;

    explicit CPictureButton(QWidget* parent = nullptr);

    // Loads and shows a stored picture: 1, or 0 when the blob is no picture
    // we can show (the button keeps its old one, nothing is said).
    int SetFromBlob(const CLongBinary& blob);
    // The stored form of the held picture (an empty one: an empty blob).
    bool GetToBlob(CLongBinary& blob) const;
    // Takes a copy, redraws and tells the form.
    void SetPicture(const CJpegImage& picture);
    void ClearPicture();
    const CJpegImage& Picture() const { return m_picture; }

    // The menu's last line: "W x H (S kB), Q q", or empty without a picture.
    QString InfoText() const;
    // A command of the context menu; false for one that does nothing here.
    Q_INVOKABLE bool OnCommand(unsigned id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ShowMenu(const QPoint& global);
    void SendChange();

    CJpegImage m_picture;
    QString m_text;
};
