// Making an object's hardware data again after its geometry or coordinate sets change.
#pragma once

struct ZD_OBJECT;

// The object's hardware data made again from its faces, or dropped (with the segments' hardware
// flags) when the hardware path is off. Entities' index sets of the object must be freed first.
void RemakeObjectTnl(ZD_OBJECT* object);
// Frees the index sets of every placed instance of the object: they name the object's hardware
// data, which a change of its geometry or coordinate sets makes again.
void FreeInstanceIndexSets(const ZD_OBJECT* object);
// After a change to an object's faces or extra coordinate sets (multitexturing, the wizards):
// the instances' index sets are freed and the hardware data made again, so that the next frame
// draws what the object now holds in either pipeline.
void RemakeHardwareData(ZD_OBJECT* object);
