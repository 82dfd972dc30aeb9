// The renderer's entries into the engine: the driver routines and the last step of device
// creation that the engine reaches through its device links, and the segment transforms and
// entity drawing that objects and entities reach through their render links.
#pragma once

// Registers the renderer's routines in the engine's device links (end of scene, face-list
// rendering, the three fog routines, building the shading-type tables, forgetting the stream
// bindings at a reset) and in the scene's render links (the two segment transforms, entity
// drawing, the hardware-path data of objects and the index sets of entities), and gives the
// software entity drawing the hardware pipeline's. Programs call it before engine start-up;
// ZD_InstallD3DDriver copies the driver routines into the table.
void ZD_RegisterRenderer();
