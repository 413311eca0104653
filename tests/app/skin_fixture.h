#pragma once
// A painted skin, laid out, with a fresh BackBuffer and a quiet mouse: the starting point
// of every skin test.
#include "app/BackBuffer.h"
#include "app/HelpPopup.h"
#include "app/SkinBitmaps.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinPointer.h"
#include "app/SkinResources.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <QImage>

class SkinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Painting takes a moment; the pictures never change, so once per suite.
        if (SkinBitmaps[0].isNull()) {
            loadSkinBitmaps();
            createDrawingResources();
        }
    }

    void SetUp() override
    {
        Settings = SettingsRecord{};
        Settings.animStep = 1.0;
        SkinPointer = SkinPointerState{};
        SkinPointer.pressedControl = NoControl;
        HoveredControl = NoControl;
        createBackBuffer();
        layoutControls(0, 0);
        drawPicture(BackBuffer, 1000, 0, 0);
    }

    void TearDown() override { closeHelpPopup(); }

    // The part of BackBuffer at r.
    static QImage backBufferPart(const QRect& r) { return BackBuffer.copy(r); }
    // The same part of a skin picture, as RGB32 for comparing with BackBuffer.
    static QImage picturePart(int id, const QRect& r)
    {
        return skinPicture(id).copy(r).convertToFormat(QImage::Format_RGB32);
    }
};
