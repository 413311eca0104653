#pragma once
// A fixture that gives every sampler test an empty bank and the SAMPLES folder, and
// releases whatever the test loaded.
#include "engine/SampleBank.h"
#include "sampler/SampleDecode.h"
#include "sampler/SamplerDisplay.h"
#include "sampler/SlotMemory.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

class SamplerTest : public ::testing::Test {
protected:
    void SetUp() override { resetBank(); std::filesystem::create_directories(samplesFolder()); }
    void TearDown() override { resetBank(); }

    static void resetBank()
    {
        releaseBankBuffers();
        std::memset(static_cast<void*>(&sampleBank), 0, sizeof sampleBank);
        setSamplerDisplay(nullptr);
        setProcessingProgress(nullptr);
    }

    static std::string samplePath(const std::string& name) { return samplesFolder() + name; }
};
