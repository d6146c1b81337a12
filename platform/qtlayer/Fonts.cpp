// Font set-up with the Liberation stand-ins.
#include "platform/qtlayer/Fonts.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace zq::win {

namespace {
std::once_flag g_substitutes;
std::unique_ptr<QFont> g_controlFont;

QFont arial()
{
    installFontSubstitutes();
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    return f;
}
} // namespace

void installFontSubstitutes()
{
    // Every arial() call comes through here, and insertSubstitutions appends to the family's list,
    // so it must run only once.
    std::call_once(g_substitutes, [] {
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("DejaVu Sans")});
    });
}

QFont dialogFont(int pointSize)
{
    QFont f = arial();
    f.setPointSize(pointSize);
    return f;
}

const QFont& CreateControlFont()
{
    if (!g_controlFont) {
        g_controlFont = std::make_unique<QFont>(arial());
        // A pixel size replaces the point size, so the height does not vary with the screen's DPI
        // as dialogFont's does.
        g_controlFont->setPixelSize(16);
        g_controlFont->setWeight(QFont::Normal);
    }
    return *g_controlFont;
}

const QFont& GetControlFont() { return CreateControlFont(); }

// References handed out by CreateControlFont dangle after this; the next call there builds a new
// font.
void DeleteControlFont() { g_controlFont.reset(); }

} // namespace zq::win
