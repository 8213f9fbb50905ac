#pragma once

// Makes the application's compiled-in images, style sheets and font visible
// to the renderer when the resource library is part of the build; without it
// the widgets render in their unstyled look.
void registerRenderResources();
