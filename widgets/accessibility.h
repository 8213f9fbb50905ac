#pragma once

// Lets assistive technology read the kit the way a user sees it: a slider
// with a SliderUnit reports its value in that unit ("-12.5 dB", not step -25)
// and the equalizer's filter-type chooser is a combo box with its current
// type as value. Call once, before the first window is built; calling again
// does nothing.
void installAccessibleInterfaces();
