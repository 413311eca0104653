/*
 * Copies the values listed in SavedControlNumbers between a settings record and the skin controls,
 * reaching the controls through callbacks.
 */
#include "ui/SavedControls.h"

void saveControlValues(SettingsRecord& record, const ControlValueReader& valueOf)
{
    // Calling an empty std::function would throw.
    if (!valueOf)
        return;
    for (int control : SavedControlNumbers)
        record.controls[control].value = valueOf(control);
}

void restoreControlValues(const SettingsRecord& record, const ControlValueWriter& setValue)
{
    for (int control : SavedControlNumbers)
        setValue(control, record.controls[control].value);
    setValue(37, 0.5);
    setValue(38, 0.5);
    setValue(60, 0.0);
    setValue(61, 0.0);
}


