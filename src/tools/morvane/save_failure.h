// The file a save that failed names in its message: the one the failure befell.
#pragma once

#include <string>

// A failed save's file and reason.
struct SAVE_FAILURE {
    std::string file;  // the file that could not be written, links followed (absolute)
    std::string shown; // the file for the message: `file`, and the link the user named when
                       // the save went through one
    int error = 0;     // the system's reason, 0 when none is known
};

// Describes the failure of a save of `named` that failed with `error`: the file the file layer
// reports for the open or last set, links followed, so that a full or read-only disk is the one
// that file lies on and not the one the link lies on; without one, the file `named` leads to.
SAVE_FAILURE DescribeSaveFailure(const char* named, int error);
// The reason for the message: the file layer's text for the error ("the disk is read-only" for a
// disk mounted read-only), or `otherwise` when no error is known.
std::string SaveFailureReason(const SAVE_FAILURE& failure, const char* otherwise);
