#include "app/RefreshDisplays.h"

#include "app/MainLoop.h"

#include "app/BackBuffer.h"
#include "app/MainWindow.h"
#include "app/RefreshTick.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinResources.h"
#include "engine/FadeCurve.h"
#include "engine/LevelMeters.h"
#include "engine/ProgramFolder.h"
#include "engine/Recorder.h"
#include "engine/SampleBank.h"
#include "engine/Transport.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace {

// What the meters and readouts last put on the skin: an unchanged bar or text is not drawn
// and marked again (the picture would be the same). -1: unknown, draw.
int drawnVertical[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int drawnMaster[2] = {-1, -1};
std::string drawnReadout[2];

// The tick of each platter's last redraw, and the shortest time between two.
uint32_t platterDrawnAt[2] = {0, 0};
constexpr uint32_t PlatterRedrawTicks = 32;

std::mutex mountLock;
std::string dataMountPoint = "/";

// One deck's second of overview, written straight into the scan lines of BackBuffer
// (under BlitLock): a line per column, from the top edge down or from the bottom edge up.
void drawOverviewStrip(const Deck& deck, bool fromTop, QRgb colour)
{
    const uint8_t* overview = deck.overview;
    const int64_t bytes = deck.overviewBytes;
    if (!overview || bytes <= 0)
        return;
    const int64_t c = std::llround(mapRange(deck.startPos, deck.endPos, 0.0, double(bytes), deck.playPos));
    for (int x = BeatDisplayLeft; x < BeatDisplayRight; ++x) {
        const int64_t k = c - 116 + (x - BeatDisplayLeft);
        if (k < 0 || k >= bytes)
            continue;
        const int h = std::min<int>(overview[k], 27);
        for (int i = 0; i < h; ++i) {
            const int y = fromTop ? BeatDisplayTop + i : BeatDisplayTop + 54 - i;
            reinterpret_cast<QRgb*>(BackBuffer.scanLine(y))[x] = colour;
        }
    }
}

// The deck labels, drawn once into a mask and blended in white.
const QImage& labelMask(int deck)
{
    static QImage masks[2];
    if (masks[deck].isNull()) {
        QImage mask(48, 16, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setFont(skinFonts().small);
        p.setPen(Qt::white);
        p.drawText(0, QFontMetrics(skinFonts().small).ascent(), deck == 0 ? "Deck A" : "Deck B");
        p.end();
        masks[deck] = mask;
    }
    return masks[deck];
}

void blendLabel(int deck, int left, int top)
{
    const QImage& mask = labelMask(deck);
    for (int y = 0; y < mask.height() && top + y < SkinHeight; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(BackBuffer.scanLine(top + y));
        for (int x = 0; x < mask.width() && left + x < SkinWidth; ++x) {
            const int a = qAlpha(from[x]);
            if (a == 0)
                continue;
            const QRgb d = to[left + x];
            to[left + x] = qRgb(qRed(d) + (255 - qRed(d)) * a / 255, qGreen(d) + (255 - qGreen(d)) * a / 255,
                                qBlue(d) + (255 - qBlue(d)) * a / 255);
        }
    }
}

// Copies the base picture back over a rectangle of BackBuffer.
void restoreBase(int x, int y, int width, int height)
{
    drawPicturePart(BackBuffer, 1000, x, y, height, width, x, y);
}

void decay(Shared<double>& value)
{
    const double v = value;
    value = v > 0.0 ? v - 0.01 : 0.0;
}

// Copies a rectangle of an opaque picture into BackBuffer row by row (the caller holds
// BlitLock); a picture of another format goes through a painter.
void copyPicture(int bitmap, int sourceX, int sourceY, int width, int height, int destX, int destY)
{
    const QImage& picture = skinPicture(bitmap);
    if (width <= 0 || height <= 0 || picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32 || BackBuffer.format() != QImage::Format_RGB32) {
        QPainter p(&BackBuffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(destX, destY), picture, QRect(sourceX, sourceY, width, height));
        return;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(reinterpret_cast<QRgb*>(BackBuffer.scanLine(destY + y)) + destX,
                    reinterpret_cast<const QRgb*>(picture.constScanLine(sourceY + y)) + sourceX, sizeof(QRgb) * width);
}

// Bars drawn in this pass, joined into one mark.
struct MarkedArea {
    int left = SkinWidth, top = SkinHeight, right = 0, bottom = 0;
    void add(int l, int t, int r, int b)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    void mark() const { markForScreen(left, top, right, bottom); }
};

void drawVerticalBar(MarkedArea& marked, int bar, int x, Shared<double>& value)
{
    const int h = int(std::lround(mapRange(0.0, 1.0, 0.0, 81.0, value)));
    if (drawnVertical[bar] == h)
        return;
    drawnVertical[bar] = h;
    copyPicture(1171, 0, 0, 7, 81, x, 225);
    copyPicture(1000, x, 225, 7, 81 - h, x, 225);
    marked.add(x, 225, x + 7, 225 + 81);
}

int masterWidth(double value) { return int(std::lround(mapRange(0.0, 1.0, 0.0, 196.0, fadeCurve(value, 1, 2)))); }

template <typename F>
void queueToWindow(F f)
{
    if (MainWindow* window = TheMainWindow)
        QMetaObject::invokeMethod(window, [f] {
            if (TheMainWindow)
                f(*TheMainWindow);
        }, Qt::QueuedConnection);
}

}  // namespace

void drawBeatDisplay()
{
    if (Settings.beatDisplayOff)
        return;
    const bool anyAudio = decks[0].hasAudio || decks[1].hasAudio;
    if (!anyAudio) {
        if (RefreshState.beatDisplayIdle)
            return;
        RefreshState.beatDisplayIdle = true;
    } else {
        RefreshState.beatDisplayIdle = false;
    }
    {
        std::lock_guard lock(BlitLock);
        if (BackBuffer.format() != QImage::Format_RGB32)
            return;
        for (int y = BeatDisplayTop; y <= BeatDisplayBottom; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(BackBuffer.scanLine(y));
            std::fill(line + BeatDisplayLeft, line + BeatDisplayRight, qRgb(0, 0, 0));
            line[BeatDisplayLeft + 116] = qRgb(255, 255, 255);
        }
        if (decks[0].hasAudio)
            drawOverviewStrip(decks[0], true, qRgb(255, 160, 160));
        if (decks[1].hasAudio)
            drawOverviewStrip(decks[1], false, qRgb(160, 160, 255));
        for (int y = BeatDisplayTop; y <= BeatDisplayBottom; ++y)
            reinterpret_cast<QRgb*>(BackBuffer.scanLine(y))[BeatDisplayLeft + 116] = qRgb(255, 255, 255);
        blendLabel(0, BeatDisplayLeft, BeatDisplayTop);
        blendLabel(1, BeatDisplayRight - 40, BeatDisplayTop + 40);
    }
    markForScreen(BeatDisplayLeft, BeatDisplayTop, BeatDisplayRight, BeatDisplayBottom + 1);
}

void forgetDrawnDisplays()
{
    std::fill(std::begin(drawnVertical), std::end(drawnVertical), -1);
    drawnMaster[0] = drawnMaster[1] = -1;
    drawnReadout[0].clear();
    drawnReadout[1].clear();
    platterDrawnAt[0] = platterDrawnAt[1] = 0;
}

void drawMonitorLamps()
{
    const int lampX[2] = {127, 690};
    std::lock_guard lock(BlitLock);
    for (int d = 0; d < 2; ++d) {
        if (RefreshState.monitorBlink == 0) {
            if (!decks[d].onMonitor)
                continue;
            drawPicture(BackBuffer, 1174, lampX[d], 347);
        } else {
            restoreBase(lampX[d], 347, 55, 22);
        }
        markForScreen(lampX[d], 347, lampX[d] + 55, 369);
    }
    RefreshState.monitorBlink ^= 1;
}

void drawLevelMeters()
{
    if (Settings.vuDisplayOff)
        return;
    std::lock_guard lock(BlitLock);
    StereoLevel* pairs[5] = {&displayPeaks.deckA, &displayPeaks.monitor, &displayPeaks.auxIn, &displayPeaks.masterBar,
                             &displayPeaks.deckB};
    MarkedArea bars;
    for (int i = 0; i < 5; ++i) {
        const int x = 356 + 45 * i;
        drawVerticalBar(bars, 2 * i, x, pairs[i]->left);
        drawVerticalBar(bars, 2 * i + 1, x + 31, pairs[i]->right);
    }
    bars.mark();
    for (StereoLevel* pair : pairs) {
        decay(pair->left);
        decay(pair->right);
    }

    MarkedArea master;
    const int left = masterWidth(displayPeaks.master.left);
    if (drawnMaster[0] != left) {
        drawnMaster[0] = left;
        copyPicture(1172, 0, 0, 196, 11, 271, 8);
        copyPicture(1000, 271, 8, 196 - left, 11, 271, 8);
        master.add(271, 8, 467, 19);
    }
    decay(displayPeaks.master.left);

    const int right = masterWidth(displayPeaks.master.right);
    if (drawnMaster[1] != right) {
        drawnMaster[1] = right;
        copyPicture(1173, 0, 0, 196, 11, 473, 8);
        copyPicture(1000, 473 + right, 8, 196 - right, 11, 473 + right, 8);
        master.add(473, 8, 669, 19);
    }
    master.mark();
    decay(displayPeaks.master.right);
}

std::string tempoReadoutText(DeckId id) { return fixedToText(decks[id].bpm * decks[id].speed, 2); }

void drawTempoReadout(DeckId id)
{
    const int x = id == DeckA ? 26 : 588;
    const std::string text = tempoReadoutText(id);
    if (drawnReadout[id] == text)
        return;
    drawnReadout[id] = text;
    {
        BlitPainter p;
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QPoint(x, 353), skinPicture(1000), QRect(x, 353, 50, 15));
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setPen(QColor(255, 0, 0));
        p->drawText(QRect(x, 355, 49, 12), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(text.c_str()));
    }
    markForScreen(x, 353, x + 50, 368);
}

void drawRecordingIndicator()
{
    if (!Recorder.recording)
        return;
    if (recorderDiskGuard(RefreshState.diskFreeMb))
        sendCommand(Command::Record);
    const auto units = int64_t(double(Recorder.recordedBytes.load()) * 226.75736961451247 * 0.25);
    const QString text = QString::fromUtf8(durationText(units));
    {
        BlitPainter p;
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QPoint(13, 407), skinPicture(1000), QRect(13, 407, 194, 156));
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setFont(skinFonts().large);
        p->setPen(QColor(255, 0, 0));
        p->drawText(QRect(13, 450, 194, 50), Qt::AlignCenter, text);
    }
    markForScreen(13, 407, 207, 563);
    drawPicture(BackBuffer, RefreshState.recordBlink == 0 ? 1178 : 1179, 13, 384);
    markForScreen(13, 384, 225, 407);
    RefreshState.recordBlink ^= 1;
}

void animateTurntables()
{
    const double step = animStep();
    for (int d = 0; d < 2; ++d) {
        double sum = RefreshState.platterTurn[d] + decks[d].platterSpin / (step * 50000.0);
        if (sum < 0.0)
            sum = 1.0 - std::fabs(sum);
        const double turn = std::fmod(sum, 1.0);
        RefreshState.platterTurn[d] = turn;
        const int frame = int(std::lround(mapRange(0.0, 1.0, 0.0, 360.0, turn) / 5.0));
        if (frame == RefreshState.platterFrame[d])
            continue;
        // The screen shows 30 frames a second: a platter picture that would be replaced
        // before the next copy to the screen is not drawn (the next tick draws the newer one).
        const uint32_t now = tick;
        if (now - platterDrawnAt[d] < PlatterRedrawTicks && now >= platterDrawnAt[d])
            continue;
        platterDrawnAt[d] = now;
        RefreshState.platterFrame[d] = frame;
        SkinControls[Skin::PlatterA + d].value = turn;
        redrawControl(Skin::PlatterA + d);
    }
}

void showWindowTitle()
{
    queueToWindow([](MainWindow& w) { w.setWindowTitle("Mixora 2.2"); });
}

void keepWindowSize()
{
    queueToWindow([](MainWindow& w) {
        if (w.size() != QSize(MainClientWidth, MainClientHeight))
            w.resize(MainClientWidth, MainClientHeight);
    });
}

void bringWindowToFront()
{
    queueToWindow([](MainWindow& w) {
        if (w.isVisible())
            w.raise();
    });
}

void findDataMountPoint()
{
    // Walk up from the data folder while the parent lies on the same file system.
    std::filesystem::path path = std::filesystem::absolute(programFolder());
    struct stat here {};
    std::string mount = "/";
    if (stat(path.c_str(), &here) == 0) {
        while (path.has_relative_path()) {
            const std::filesystem::path parent = path.parent_path();
            struct stat above {};
            if (parent == path || stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev)
                break;
            path = parent;
        }
        mount = path.string();
    }
    std::lock_guard lock(mountLock);
    dataMountPoint = mount;
}

uint32_t measureDiskFreeMb()
{
    std::error_code error;
    const auto space = std::filesystem::space(programFolder(), error);
    if (error)
        return 0;
    return uint32_t(std::lround(double(space.available) / 1048576.0));
}

std::string diskStatusText(uint32_t freeMb)
{
    std::string mount;
    {
        std::lock_guard lock(mountLock);
        mount = dataMountPoint;
    }
    // A disk too slow for the recording costs it blocks (silence in the file): the field
    // says how much while the recording runs.
    if (Recorder.recording && Recorder.lostBytes.load() > 0) {
        const uint64_t tenths = Recorder.lostBytes.load() * 10 / 176400;
        return "Disk slow: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s lost";
    }
    return "Disk (" + mount + ")  " + std::to_string(freeMb) + " Mb";
}

std::string memoryStatusText()
{
    const uint64_t bytes = uint64_t(sampleBank.sampleMemoryUsed) + decks[0].pcmBytes + decks[1].pcmBytes;
    return "Mem Used: " + std::to_string(bytes >> 20) + " Mb";
}

void showDiskAndMemoryStatus()
{
    const uint32_t freeMb = measureDiskFreeMb();
    RefreshState.diskFreeMb = freeMb;
    if (MainWindow* window = TheMainWindow) {
        // A lost or missing sound device takes the disk's field until a restart finds it.
        const std::string trouble = audioTroubleText();
        const std::string field4 = trouble.empty() ? diskStatusText(freeMb) : "Audio: " + trouble;
        window->setStatusText(4, QString::fromStdString(field4));
        window->setStatusText(5, QString::fromStdString(memoryStatusText()));
    }
}
