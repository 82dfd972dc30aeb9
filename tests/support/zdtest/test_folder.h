// Test-process helpers shared by every suite.
#pragma once

#include <string>

// The fresh folder this test process runs in (its current folder at start).
const std::string& TestFolder();
