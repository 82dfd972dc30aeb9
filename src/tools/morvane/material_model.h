// The Edit Material dialog's model: the rendering-method lists with the types they stand for,
// the slider scaling of colour and bump values, and the two wizards that set up a multi-stage
// material in one step. The dialog procedures fill their controls from these routines.
#pragma once

#include <cstdint>

#include "tools/scene_view/shading_methods.h"

struct ZD_MATERIAL;
struct ZD_OBJECT;

#define BUMP_WIZARD_METHOD_COUNT 20
#define DETAIL_WIZARD_METHOD_COUNT 12
// Types above the listed ones are "User Defined", listed at type - 57 up to type 255.
#define MATERIAL_USER_TYPE_FIRST 132
#define MATERIAL_USER_TYPE_LAST 255
#define MATERIAL_LIST_LENGTH (MATERIAL_METHOD_COUNT + MATERIAL_USER_TYPE_LAST - 131)

extern const MATERIAL_METHOD bumpWizardMethods[BUMP_WIZARD_METHOD_COUNT];
extern const MATERIAL_METHOD detailWizardMethods[DETAIL_WIZARD_METHOD_COUNT];

// The "Rendering Method:" line of a list position, "(%i) %s"; an empty text outside the list.
void MaterialMethodLine(int position, char* text, int size);
// The list position of the material's type. A type the list does not hold but that draws like
// a listed one is changed to that type first; a type with neither (68, negative, above 255)
// is left alone and has no position (-1).
int MaterialTypeListPosition(ZD_MATERIAL* material);
// The shading type of a list position; -1 outside the list.
int MaterialTypeForListPosition(int position);

// Trackbars of the dialog: control, range, tick spacing, the value a position stands for.
struct MATERIAL_SLIDER {
    int control;
    int minimum;
    int maximum;
    int tick;
    int label;   // the control showing the value
    float scale; // value = position x scale
    int bump;    // 1: the draw's state cache must forget the material
};
#define MATERIAL_SLIDER_COUNT 14
extern const MATERIAL_SLIDER materialSliders[MATERIAL_SLIDER_COUNT];

// The slider of a control, or null.
const MATERIAL_SLIDER* FindMaterialSlider(int control);
// The field of the material a slider edits.
float* MaterialSliderField(ZD_MATERIAL* material, int control);
// The slider's position for the material's value: truncated (bump values rounded), held
// inside the trackbar's range; a value that is not a number stands at 0.
int MaterialSliderPosition(ZD_MATERIAL* material, int control);
// Stores a slider position into the material and writes the label text ("%i" for colours,
// "%4.2f" for bump values); a bump value makes the next draw set the material again. Returns 0
// for a control that is no slider.
int StoreMaterialSlider(ZD_MATERIAL* material, int control, int position, char* label, int size);

// The material index the dialog may show: `index` when the table holds it, else 0.
int32_t CheckedMaterialIndex(int32_t index);

// Loading a texture again with a new stage and format. The new texture is loaded before the
// old one is let go, so a file that cannot be read leaves the old texture and every material
// as they were; afterwards every material that used the old index names the new one. Returns
// the new index or a negative engine code.
// Whether the texture table holds a texture at the index.
bool LoadedTexture(int index);
// Every material's texture `oldIndex`, at any stage, becomes `newIndex`.
void RemapTexture(int oldIndex, int newIndex);
typedef int (*TEXTURE_RELOADER)(int index, int stage, int format);
int ReloadTextureWithStage(int index, int stage, int format);

// Results of the wizards.
#define WIZARD_DONE 0
#define WIZARD_SAME_TEXTURES 1 // "You must have unique textures for each stage."
#define WIZARD_NO_SELECTION 2
#define WIZARD_LOAD_FAILED 3
#define WIZARD_NO_MATERIAL 4
extern const char* const wizardSameTexturesText;

// The Bump Wizard's set-up of material `material` for the object: base, bump and environment
// textures (table indices) and the position in the bump method list.
int RunBumpWizard(ZD_OBJECT* object, int32_t material, int base, int bump, int environment,
                  int method, TEXTURE_RELOADER reload);
// The Detail Wizard's: base and detail textures, the detail method and the environment-map flag
// of stage 1.
int RunDetailWizard(ZD_OBJECT* object, int32_t material, int base, int detail, int method,
                    int environmentStage1, TEXTURE_RELOADER reload);

// Gives the object's segments extra texture-coordinate sets for `stages` stages, each the base
// coordinates times `scale`; with `single` only segments whose faces use `material` first.
// Returns 0 when memory ran out (the segments done so far keep their sets), else 1.
int ApplyMultitexturingToObject(ZD_OBJECT* object, int single, int32_t material, int stages,
                                float scale);
