// Image suites that need the engine's device: a small software device installed as
// zdEngine.device for each test.
#pragma once

#include <memory>

#include "engine/core/engine_state.h"
#include "zdtest/image_fixture.h"
#include "zdtest/soft_device.h"

class ImageDeviceTest : public ImageTest {
  protected:
    void SetUp() override {
        ImageTest::SetUp();
        UseProfile(ZdDefaultDeviceProfile());
    }
    void TearDown() override {
        zdEngine.device = nullptr;
        testDevice.reset();
        ImageTest::TearDown();
    }
    // Replaces the device by one of the given profile.
    void UseProfile(const ZdDeviceProfile& profile) {
        zdEngine.device = nullptr;
        testDevice.reset();
        testDevice = std::make_unique<TestDevice>(16, 16, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, profile);
        zdEngine.device = testDevice->device;
    }
    std::unique_ptr<TestDevice> testDevice;
};
