// The renderer's current-triangle record.
#include "engine/core/render_state.h"

ZD_RENDER_STATE zdRenderState;

void ZD_ResetRenderState() {
    // Assigning a value-initialised record zeroes every field, pointers included, before the
    // non-zero start-up values are set.
    zdRenderState = ZD_RENDER_STATE{};
    zdRenderState.cachedState = -1;
    zdRenderState.vertexProcessing = -1;
    zdRenderState.lodEnabled = 1;
    zdRenderState.lodFactor = 1.0f;
}
