// What the engine asks of the tool shell. The shell sits above the engine, so it registers its
// routines before start-up; a program or test without the shell leaves them null.
#pragma once

struct ZD_SHELL_LINKS {
    // The device dialog: answers the chosen adapter, second-monitor adapter and device. Without
    // it start-up builds the device list itself and takes the first adapter's first device.
    void (*chooseD3DDevice)(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice);
};

extern ZD_SHELL_LINKS zdShellLinks;
