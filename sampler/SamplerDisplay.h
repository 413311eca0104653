#pragma once
// SamplerDisplay: what the bank operations show while the sampler panel or the sample
// editor is open. The operations (import, clear, processing) run with or without a
// window; each call goes to the open window, or nowhere when none is open.
class QWidget;

class SamplerDisplay {
public:
    virtual ~SamplerDisplay() = default;

    virtual QWidget* ownerWindow() = 0;                        // owner of the messages
    virtual void showStatus(const char* text) = 0;             // status line 1038
    virtual void showImportProgress(int percent) = 0;          // progress bar 1097
    virtual void showMemoryText() = 0;                         // memory text 1042
    virtual void showTriggerText(int slot, const char* text) = 0;  // trigger 2200 + slot
    virtual void showSlotPicture(int slot) = 0;                // picture 2230 + slot
};

// The open sampler panel (null when closed).
SamplerDisplay* samplerDisplay();
void setSamplerDisplay(SamplerDisplay* display);

// The open sample editor's progress bar 1027 (null when the editor is closed).
class ProcessingProgress {
public:
    virtual ~ProcessingProgress() = default;
    virtual void showProcessingProgress(int percent) = 0;
};

ProcessingProgress* processingProgress();
void setProcessingProgress(ProcessingProgress* progress);
