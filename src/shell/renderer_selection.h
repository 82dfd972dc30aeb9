// Renderer selection: the program states that it draws through Direct3D before engine start-up,
// and installs the Direct3D routines into the engine's driver table after it.
#pragma once

// Sets the render mode to Direct3D; programs call it before ZD_InitializeEngine.
void UseDirect3D();
// Enumerates devices and display modes and, when a Direct3D device is usable, installs the
// Direct3D driver; otherwise the driver table keeps its traps.
void SelectRenderer();
