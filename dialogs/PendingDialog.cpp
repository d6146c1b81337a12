// The "Pending operation" window.
#include "dialogs/PendingDialog.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zq::dialogs {

namespace {
std::atomic<int> g_open{0};
}

PendingDialog::PendingDialog(std::shared_ptr<PendingShared> shared)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_shared(std::move(shared))
{
    ++g_open;
    setFont(zq::win::dialogFont());
    setWindowTitle(QStringLiteral("Pending operation"));
    // Keeps the user out of the other windows while events are pumped for it.
    setWindowModality(Qt::ApplicationModal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(8);

    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFrameShape(QFrame::StyledPanel);
    m_text->setFrameShadow(QFrame::Sunken);
    m_text->setMinimumSize(320, 64);
    m_text->setMargin(6);
    zq::win::setCtrlId(m_text, 10000);
    outer->addWidget(m_text, 1);

    m_useOnAll = new QCheckBox(QStringLiteral("&use on all"), this);
    zq::win::setCtrlId(m_useOnAll, 10001);
    outer->addWidget(m_useOnAll);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    auto makeButton = [this, row](const QString& text, int id, int code) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setMinimumWidth(75);
        zq::win::setCtrlId(b, id);
        connect(b, &QPushButton::clicked, this, [this, code] { Press(code); });
        row->addWidget(b);
        return b;
    };
    m_ok = makeButton(QStringLiteral("&OK"), 1, PendingOk);
    m_retry = makeButton(QStringLiteral("&Retry"), 4, PendingRetry);
    m_continue = makeButton(QStringLiteral("Co&ntinue"), 5, PendingContinue);
    m_cancel = makeButton(QStringLiteral("&Cancel"), 2, PendingCancel);
    row->addStretch(1);
    outer->addLayout(row);
}

PendingDialog::~PendingDialog()
{
    --g_open;
}

int PendingDialog::OpenCount()
{
    return g_open.load();
}

void PendingDialog::UpdateControls()
{
    QString text, caption;
    int shown = 0, enabled = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        text = m_shared->text;
        caption = m_shared->caption;
        shown = m_shared->shown;
        enabled = m_shared->enabled;
    }
    m_text->setText(text);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    const std::pair<QWidget*, int> controls[] = {
        {m_ok, PendingOk}, {m_cancel, PendingCancel}, {m_retry, PendingRetry},
        {m_continue, PendingContinue}, {m_useOnAll, PendingUseOnAll}};
    for (const auto& [w, bit] : controls) {
        w->setVisible((shown & bit) != 0);
        w->setEnabled((enabled & bit) != 0);
    }
    GrowToText();
    // Passing the focus on finds nothing when no control can take it; the
    // window then simply has none.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isEnabled() || !focus->isVisible()) {
        for (const auto& [w, bit] : controls)
            if (w->isVisible() && w->isEnabled()) {
                w->setFocus();
                break;
            }
    }
}

// The window opens at the size of its first text (adjustSize); a longer one
// later (a record's refusal after its title) must still be read whole, so
// the window grows, about its centre and within the screen, until the text
// has the room it needs. It never shrinks: from record to record it stays.
void PendingDialog::GrowToText()
{
    if (!isVisible() || !layout())
        return;
    layout()->activate();
    // The room on the screen for the window's client area, its frame aside.
    const QRect client = geometry(), framed = frameGeometry();
    const QMargins frame(client.left() - framed.left(), client.top() - framed.top(), framed.right() - client.right(),
                         framed.bottom() - client.bottom());
    const QRect room = screen() ? screen()->availableGeometry().marginsRemoved(frame) : QRect();
    int width = std::max(this->width(), sizeHint().width());
    if (room.isValid())
        width = std::min(width, room.width());
    int height = std::max(this->height(), layout()->totalHeightForWidth(width));
    if (room.isValid())
        height = std::min(height, room.height());
    if (width == this->width() && height == this->height())
        return;
    QRect wanted(QPoint(), QSize(width, height));
    wanted.moveCenter(geometry().center());
    if (room.isValid()) {
        wanted.moveLeft(std::clamp(wanted.left(), room.left(), room.right() + 1 - width));
        wanted.moveTop(std::clamp(wanted.top(), room.top(), room.bottom() + 1 - height));
    }
    setGeometry(wanted);
}

void PendingDialog::Press(int code)
{
    m_shared->pressed = code;
    emit buttonPressed(code);
}

void PendingDialog::reject()
{
    if (m_cancel->isVisible() && m_cancel->isEnabled())
        Press(PendingCancel);
}

void PendingDialog::closeEvent(QCloseEvent* event)
{
    // Only the handle ends the window.
    event->ignore();
}

} // namespace zq::dialogs
