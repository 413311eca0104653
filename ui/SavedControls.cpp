#include "ui/SavedControls.h"

#include <utility>

namespace {

ControlValueReader& skinReader()
{
    static ControlValueReader reader;
    return reader;
}

}  // namespace

void SaveControlValues(SettingsRecord& record, const ControlValueReader& valueOf)
{
    if (!valueOf)
        return;
    for (int control : SavedControlNumbers)
        record.controls[control].value = valueOf(control);
}

void RestoreControlValues(const SettingsRecord& record, const ControlValueWriter& setValue)
{
    for (int control : SavedControlNumbers)
        setValue(control, record.controls[control].value);
    setValue(37, 0.5);
    setValue(38, 0.5);
    setValue(60, 0.0);
    setValue(61, 0.0);
}

void InstallSkinControlReader(ControlValueReader valueOf) { skinReader() = std::move(valueOf); }

const ControlValueReader& InstalledSkinControlReader() { return skinReader(); }
