#pragma once
// The look every dialog of the program shares: the dialog fonts and the skin's dark
// background patterns.
//
// The dialog backgrounds are patterns of skin bitmaps: 1164 for the question, message and
// text-input dialogs (and most others), 1166 for the settings page, 1175 for the settings
// panel and the logo window, 1180 for the popup help. The skin installs its painted
// pictures at start-up with installDialogPattern; until it does, each pattern is a dark
// brushed texture drawn here.
#include <QBrush>
#include <QFont>

class QImage;
class QWidget;

namespace SkinBitmap {
inline constexpr int DialogPattern = 1164;
inline constexpr int SettingsPagePattern = 1166;
inline constexpr int SettingsPanelPattern = 1175;
inline constexpr int PopupHelpPattern = 1180;
}  // namespace SkinBitmap

// The font dialog units are measured in and every control uses unless told otherwise
// (Liberation Sans 8 pt, metric-compatible with the system's dialog font). This font and
// the skin's fonts below fall back to Noto Sans CJK for characters they lack.
QFont dialogFont();

// The skin's "verdana" 16 / 7 font: a 16-pixel cell with an average character width of 7
// (DejaVu Sans stands in for Verdana).
QFont verdanaFont();

// The skin's "arial" fonts by cell height and average width: 15 / 7, 14 / 6 (the small
// font), 48 / 20 (Liberation Sans stands in for Arial).
QFont arialFont(int cellHeight, int averageWidth);

// Replaces the pattern of one skin bitmap (1164, 1166, 1175, 1180) for every dialog
// styled afterwards.
void installDialogPattern(int bitmap, const QImage& picture);

// The background brush of that skin bitmap.
QBrush dialogBrush(int bitmap);

// Gives a dialog or page the skin look: its background filled with the pattern of
// `bitmap`, white static texts, dark fields and buttons, and dialogFont(). Child controls
// paint no background of their own, so the pattern lines up across the whole dialog.
void applyDialogLook(QWidget* surface, int bitmap);
