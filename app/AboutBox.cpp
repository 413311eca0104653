#include "app/AboutBox.h"

#include "app/SkinBitmaps.h"
#include "ui/DialogBuilder.h"

#include <QDialog>
#include <QImage>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char* const AboutText =
    "A two-deck DJ mixing program: turntables you can scratch, pitch and time-stretch, a mixer with "
    "a three-band master EQ, an eight-slot sampler, beat matching and Auto DJ with automatic "
    "cross-fades, live recording, export to WAV, MP3 and WMA, and audio-CD import and burning.";

const char* const CreditText = "Tempo detection by the tempoprobe library.\nMP3 encoding by LAME, decoding by FFmpeg.";

}  // namespace

void showAboutBox(QWidget* owner)
{
    // The logo sets the height: the texts follow below it.
    QImage logo;
    int logoHeight = 0;
    {
        TemplateDialog probe(owner, 4401, {10, 10}, AboutCaption);
        const DialogBuilder units(&probe);
        if (!SkinLogo.isNull()) {
            logo = SkinLogo.scaledToWidth(units.pixels(QSize(240, 0)).width(), Qt::SmoothTransformation);
            const int dluY = std::max(1, units.pixels(QSize(0, 64)).height());
            logoHeight = (logo.height() * 64 + dluY - 1) / dluY;
        }
    }
    const int versionTop = 6 + logoHeight + 4;
    const int aboutTop = versionTop + 14;
    const int creditTop = aboutTop + 42;
    const int height = creditTop + 22 + 8;
    TemplateDialog dialog(owner, 4401, {260, height}, AboutCaption);
    DialogBuilder form(&dialog);
    if (!logo.isNull())
        form.picture(1000, logo, {10, 6});
    QLabel* version = form.text(1001, AboutVersionText, {10, versionTop, 240, 12});
    QFont big = version->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    version->setFont(big);
    form.text(1002, AboutText, {10, aboutTop, 240, 40});
    form.text(1003, CreditText, {10, creditTop, 180, 22});
    QPushButton* ok = form.button(1, "OK", {200, height - 22, 50, 14});
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}
