#pragma once
// The drawing resources of the skin and its windows: brushes, pens, the four fonts and
// the mouse cursors. Created once at start-up, after the skin pictures.
#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QPen>

struct SkinBrushSet {
    QBrush black;           // status strip, timer window
    QBrush menu;            // pattern of 1006: menu items
    QBrush white;
    QBrush dialog;          // pattern of 1164: question, message and input dialogs
    QBrush dialogAlt;       // pattern of 1164
    QBrush background;      // pattern of 1165: the background window
    QBrush settingsPage;    // pattern of 1166
    QBrush pattern1168;
    QBrush whiteAlt;
    QBrush settingsPanel;   // pattern of 1175: settings panel, logo window
    QBrush grey;            // (128,128,128)
    QBrush popupHelp;       // pattern of 1180
    QBrush scanBar;         // (160,60,80): the scan progress bar
    QBrush pink;            // (255,128,128)
};

struct SkinPenSet {
    QPen scanBar;   // (255,60,80): outline of the scan progress bar
    QPen black;
    QPen paleGreen; // (200,255,200)
    QPen white;
    QPen paleRed;   // (255,160,160): Deck A's strip of the beat display
    QPen paleBlue;  // (160,160,255): Deck B's strip
    QPen grey;      // (128,128,128)
};

struct SkinFontSet {
    QFont verdana;  // "verdana" 16 / 7
    QFont arial;    // "arial" 15 / 7
    QFont small;    // "arial" 14 / 6: status strip, menus, BackBuffer text, popup help
    QFont large;    // "arial" 48 / 20
};

// Creates the brushes, pens, fonts and cursors. The brushes need the skin pictures
// (loadSkinBitmaps); the fonts work before that.
void createDrawingResources();

const SkinBrushSet& skinBrushes();
const SkinPenSet& skinPens();
const SkinFontSet& skinFonts();

// The program's cursors: 108, 109, 344 and 2000 to 2016 (2001 dropping into a list, 2002
// moving a selection edge, 2003 the beat display, 2000 the tone arms). Other numbers give
// the arrow.
QCursor skinCursor(int id);
inline QCursor handCursor() { return QCursor(Qt::PointingHandCursor); }
inline QCursor arrowCursor() { return QCursor(Qt::ArrowCursor); }
