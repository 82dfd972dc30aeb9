// What the engine asks of the tool shell. The shell defines these; tests may link their own.
#pragma once

// Runs the device dialog and answers the chosen adapter, second-monitor adapter and device.
void ChooseD3DDevice(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice);
