// Frames of rendering tests written as PNG files for a person to look at.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// Writes ARGB pixels (rows top to bottom) as `name`.png into the images folder beside the test
// output ($ZD_TEST_TMP/images, else the system's temporary folder) and returns its path; an
// empty path when it cannot be written.
std::string WriteTestPng(const std::string& name, const std::vector<DWORD>& argb, int width,
                         int height);
// Writes a text (a table a test computed) as `name` into the same images folder and returns its
// path; empty when it cannot be written.
std::string WriteTestText(const std::string& name, const std::string& text);
// The running test's name as a file name ("Suite.Test", parameters joined with '_'), followed by
// "-tag" when a test writes several frames.
std::string TestPngName(const std::string& tag = "");
