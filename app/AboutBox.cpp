#include "app/AboutBox.h"

#include "app/SkinBitmaps.h"
#include "app/core/DialogBuilder.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace {

const char* const AboutText =
    "A two-deck DJ mixing program: turntables you can scratch, pitch and time-stretch, a mixer with "
    "a three-band master EQ, an eight-slot sampler, beat matching and Auto DJ with automatic "
    "cross-fades, live recording, export to WAV, MP3 and WMA, and audio-CD import and burning.";

const char* const CreditText = "Tempo detection by the tempoprobe library.\nMP3 encoding by LAME, decoding by FFmpeg.";

}  // namespace

void ShowAboutBox(QWidget* owner)
{
    TemplateDialog dialog(owner, 4401, {230, 150}, AboutCaption);
    DialogBuilder form(&dialog);
    if (!SkinLogo.isNull()) {
        const QImage logo = SkinLogo.scaledToWidth(form.pixels(QSize(210, 0)).width(), Qt::SmoothTransformation);
        auto* picture = form.picture(1000, logo, {10, 6});
        picture->setFixedSize(logo.size());
    }
    QLabel* version = form.text(1001, AboutVersionText, {10, 70, 210, 12});
    QFont big = version->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    version->setFont(big);
    QLabel* about = form.text(1002, AboutText, {10, 84, 210, 34});
    about->setWordWrap(true);
    QLabel* credit = form.text(1003, CreditText, {10, 118, 150, 20});
    credit->setWordWrap(true);
    QPushButton* ok = form.button(1, "OK", {170, 128, 50, 14});
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}
