// What the engine asks of the tool shell. The shell sits above the engine, so it registers its
// routines before start-up; start-up stops the program when one is missing (a program or test
// without the shell registers ZD_ChooseFirstDevice).
#pragma once

struct ZD_SHELL_LINKS {
    // The device dialog: answers the chosen adapter, second-monitor adapter and device.
    void (*chooseD3DDevice)(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice);
};

extern ZD_SHELL_LINKS zdShellLinks;
