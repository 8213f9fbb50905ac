/*
 * Defines the hook as a function that does nothing when called.
 */
#include "tools/renderwidgets/resourcehook.h"

void registerRenderResources() { }
