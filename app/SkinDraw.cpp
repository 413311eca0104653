#include "app/SkinDraw.h"

#include "app/BackBuffer.h"
#include "app/PlaylistPanel.h"
#include "app/SkinControl.h"
#include "engine/Deck.h"
#include "ui/FileLists.h"
#include "ui/Settings.h"

namespace {

constexpr double AnimationOffStep = 0.015625;

int frameOf(const SkinControl& c) { return int(c.currentImage) - int(c.firstImage); }

}  // namespace

bool DeckAnimationOn() { return Settings.animStep > AnimationOffStep; }

void RestoreBackground(int n)
{
    const SkinControl& c = SkinControls[n];
    DrawPicturePart(BackBuffer, SkinBitmapFirst, c.areaLeft, c.areaTop, c.areaBottom - c.areaTop,
                    c.areaRight - c.areaLeft, c.areaLeft, c.areaTop);
}

void DrawControl(int n)
{
    SkinControl& c = SkinControls[n];
    if (n == Skin::MonitorSwitchA || n == Skin::MonitorSwitchB)
        syncMonitorCopyFrom(decks[n - Skin::MonitorSwitchA]);
    switch (c.kind.load()) {
    case KindSlider:
        if (c.minValue == 0.0 && c.maxValue == 0.0)
            return;
        break;
    case KindKnob:
        DrawImageListFrame(BackBuffer, KnobImages, frameOf(c), c.left, c.top);
        return;
    case KindToneArm: {
        if (!DeckAnimationOn())
            return;
        const SkinControl& platter = SkinControls[n == Skin::ToneArmA ? Skin::PlatterA : Skin::PlatterB];
        std::lock_guard lock(BlitLock);
        DrawImageListFrame(BackBuffer, PlatterImages, frameOf(platter), platter.left, platter.top);
        DrawImageListFrame(BackBuffer, ArmImages, frameOf(c), c.left, c.top);
        return;
    }
    case KindPlatter:
        if (DeckAnimationOn())
            DrawImageListFrame(BackBuffer, PlatterImages, frameOf(c), c.left, c.top);
        return;
    default:
        break;
    }
    // The base picture is never a control's own picture: a control whose currentImage is
    // 0 has none.
    if (c.currentImage != 0)
        DrawPicture(BackBuffer, int(c.currentImage), c.left, c.top);
}

void MarkControlArea(int n)
{
    const SkinControl& c = SkinControls[n];
    const bool wider = n == Skin::ToneArmA || n == Skin::ToneArmB || n == Skin::WaveStripA || n == Skin::WaveStripB;
    const int grow = wider ? 1 : 0;
    MarkForScreen(c.areaLeft, c.areaTop, c.areaRight + grow, c.areaBottom + grow);
}

void RedrawControl(int n)
{
    std::lock_guard lock(BlitLock);
    if (n != Skin::PlatterA && n != Skin::PlatterB)
        RestoreBackground(n);
    SyncToValue(n);
    DrawControl(n);
    MarkControlArea(n);
}

void ShowLamp(int n, bool lit)
{
    if (lit) {
        RedrawControl(n);
    } else {
        RestoreBackground(n);
        MarkControlArea(n);
    }
}

void RedrawAll()
{
    std::lock_guard lock(BlitLock);
    DrawPicture(BackBuffer, SkinBitmapFirst, 0, 0);
    RedrawPlaylistPanel();
    redrawFileLists();
    for (int n = Skin::PlaylistScrollBar; n <= Skin::PlaylistFilesScrollBar; ++n)
        RedrawControl(n);
    for (int n = Skin::FilterKnobA; n <= Skin::EqBassKnob; ++n)
        RedrawControl(n);
    for (int n : {Skin::ToneArmA, Skin::ToneArmB, Skin::PlatterA, Skin::PlatterB})
        RedrawControl(n);
    MarkForScreen(0, 0, SkinWidth, SkinHeight);
}
