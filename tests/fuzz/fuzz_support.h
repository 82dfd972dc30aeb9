// Shared by the fuzz harnesses and their replay program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// Each harness checks one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Each harness's seed corpus, built in code.
std::vector<std::vector<uint8_t>> FuzzSeedInputs();
// Each harness's reproducers: files made to exhaust its reader of stack, memory or time, run
// once each as they are (only the seeds are varied). None unless the harness gives them.
std::vector<std::vector<uint8_t>> FuzzHostileInputs();
// Positions of a seed the replay program varies at most (spread evenly over a longer seed): a
// harness whose inputs are slow to run defines it to keep its replay quick; by default every one.
size_t FuzzReplayPositions();
// What the seeds, once the replay has run each as it is, failed to reach of what the harness
// checks (a frame that drew nothing, a light that lit no lightmap, a file never read), or an empty
// text when they reached all of it: the replay fails on a text. Each harness defines it; by
// default nothing is asked.
std::string FuzzSeedsMissed();
// Counts an input that ran one of the harness's checks that only some inputs run (those of a
// decoded image, a round trip, a placed object): a harness names each such check its seeds must
// run, and its FuzzSeedsMissed asks FuzzNotReached of them.
void FuzzReached(const char* check);
// Of the checks named, those no input has run so far, joined by "; " ("" when every one ran).
std::string FuzzNotReached(std::initializer_list<const char*> checks);

// Once per process: enters a private temporary folder, silences message boxes and starts the
// memory tracker.
void FuzzSetUp();
// The arguments that name files or folders (plain arguments and the values of libFuzzer's path
// options) made absolute, so they still name the same place once the harness has entered its
// private folder; the others unchanged.
std::vector<std::string> FuzzAbsoluteArguments(int argc, char** argv);
// Writes bytes into a file of the current folder.
void FuzzWriteFile(const char* path, const void* data, size_t size);

// What one input may cost: tracked bytes above what was in use when it began, at most
// bytesPerByte for each byte of the input plus kFuzzFixedBytes for the engine's tables, and
// work steps (engine/core/work_steps.h) at most stepsPerByte a byte plus kFuzzFixedSteps.
constexpr long long kFuzzBytesPerByte = 128;
constexpr long long kFuzzFixedBytes = 8 << 20;
constexpr long long kFuzzStepsPerByte = 2;
constexpr long long kFuzzFixedSteps = 4096;
// Per input, first: marks the bytes in use, the peak and the work steps.
void FuzzBeginCost();
// Bytes the input holds outside the tracker (a device's buffers), counted with its peak.
void FuzzAddCostBytes(long long bytes);
// Per input, last: checks what it cost against its size (and fixedSteps whatever the size).
void FuzzCheckCost(size_t size, long long bytesPerByte = kFuzzBytesPerByte,
                   long long stepsPerByte = kFuzzStepsPerByte,
                   long long fixedSteps = kFuzzFixedSteps);

// A broken invariant ends the process, so the fuzzer (or the test) reports the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
            abort();                                                                               \
        }                                                                                          \
    } while (0)
