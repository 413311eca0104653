#pragma once
// The slot buffers and their bookkeeping: sampleMemoryUsed is the sum of the lengths of
// every buffer the slots hold. Every allocation adds its length; every release subtracts
// the released buffer's length and then raises the total to 0 if it went below.
//
// Main thread only. The callers clear the slot's sounding before they release or replace
// a buffer; a released pointer is withdrawn from the render before it is freed.
#include <cstdint>
#include <vector>

// Frees the slot's unprocessed buffer, if any, with the bookkeeping.
void releaseUnprocessed(uint32_t slot);

// Frees the slot's processed buffer, if any, with the bookkeeping; processedBytes = 0.
void releaseProcessed(uint32_t slot);

// Both, unprocessed first; the slot is left empty (loaded = 0).
void releaseSlotBuffers(uint32_t slot);

// Gives the slot a new unprocessed (or processed) buffer holding a copy of `sound` and
// counts it; a buffer the slot held in that place is released first.
void storeUnprocessed(uint32_t slot, const std::vector<uint8_t>& sound);
void storeProcessed(uint32_t slot, const std::vector<uint8_t>& sound);

// Shutdown: releases every slot's buffers.
void releaseBankBuffers();
