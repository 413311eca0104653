#include "sampler/SamplerDisplay.h"

namespace {

SamplerDisplay* openDisplay = nullptr;
ProcessingProgress* openProgress = nullptr;

}  // namespace

SamplerDisplay* samplerDisplay() { return openDisplay; }

void setSamplerDisplay(SamplerDisplay* display) { openDisplay = display; }

ProcessingProgress* processingProgress() { return openProgress; }

void setProcessingProgress(ProcessingProgress* progress) { openProgress = progress; }
