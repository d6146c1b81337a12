// The colour dialog.
#include "dialogs/CSelectColor.h"

#include "dialogs/DialogFrame.h"
#include "platform/qtlayer/Fonts.h"

#include <QColorDialog>

int CSelectColor::SelectColor(zq::win::COLORREF& color)
{
    QColorDialog dlg(zq::win::toQColor(color), zq::dialogs::DialogFrame::DefaultOwner());
    // The program's own dialog, so that it looks the same everywhere and tests can drive it.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setFont(zq::win::dialogFont(9));
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    color = zq::win::fromQColor(dlg.currentColor());
    return 1;
}
