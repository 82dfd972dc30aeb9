// The parameters an object description declares: their kinds, the bytes each value takes in an
// instance's parameter block, and one declared parameter.
#pragma once

#include <cstdint>

// Parameter kinds and the bytes each value takes in an instance's parameter block.
#define PARAMETER_INTEGER 1
#define PARAMETER_FLOAT 2
#define PARAMETER_STRING 3
#define PARAMETER_NODE 4
#define PARAMETER_STRING_SIZE 128
#define PARAMETER_NODE_SIZE 64
#define MAX_PARAMETER_TOKENS 512

// One parameter declared by a description.
struct PARAMETER_TOKEN {
    uint8_t kind;   // PARAMETER_*
    int32_t offset; // byte offset of the value in the instance's parameter block
    char name[32];
};
