// A started engine whose device can be wrapped in the recording device, for suites that check
// the calls engine routines make.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/recording.h"
#include "zdtest/engine_fixture.h"

class RecordingEngineFixture : public EngineFixture {
  protected:
    void TearDown() override {
        StopRecording();
        EngineFixture::TearDown();
    }
    // Puts the recording device between the engine and its device.
    void Record() {
        real = zdEngine.device;
        recorder = ZdCreateRecordingDevice(real);
        zdEngine.device = recorder;
    }
    void StopRecording() {
        if (!recorder) return;
        zdEngine.device = real;
        recorder->Release();
        recorder = nullptr;
    }
    // The recorded calls, as text; only those of `method` when one is given.
    std::vector<std::string> Calls(const std::string& method = "") const {
        std::vector<std::string> texts;
        for (const ZdRecordedCall& c : *ZdRecordedCalls(recorder))
            if (method.empty() || c.method == method) texts.push_back(c.text);
        return texts;
    }
    void ClearCalls() { ZdClearRecordedCalls(recorder); }

    IDirect3DDevice8* real = nullptr;
    IDirect3DDevice8* recorder = nullptr;
};
