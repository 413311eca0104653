#pragma once
// The skin control values that settings.dat keeps: the thirteen faders and knobs of
// SavedControlNumbers, in the saved control area of a settings record.
//
// The skin's control table lives above this library, so these functions reach it through
// the reader and writer they are given. storeSettings, which saves the values before every
// write of settings.dat, reads them through the shell's controlValue.
#include "ui/Settings.h"

#include <functional>

using ControlValueReader = std::function<double(int control)>;
using ControlValueWriter = std::function<void(int control, double value)>;

// The values of a fresh file, in the order of SavedControlNumbers.
inline constexpr double SavedControlDefaults[13] = {0.0, 0.66, 0.7, 0.5, 0.0, 0.5, 1.0, 0.0, 1.0, 0.0, 0.13, 0.13, 0.33};

// Copies the thirteen values from the controls into their slots; an empty reader copies
// nothing.
void saveControlValues(SettingsRecord& record, const ControlValueReader& valueOf);

// Sets the thirteen controls from their slots, the pitch faders 37 and 38 to 0.5 and the
// tone arms 60 and 61 to 0.0, whatever the record holds.
void restoreControlValues(const SettingsRecord& record, const ControlValueWriter& setValue);

