#pragma once

#include <functional>

class QAbstractSlider;

// Hands every move the user makes on the slider (a mouse drag or click, the
// wheel, the keyboard) to send, with the position the slider is about to
// take, before it becomes the slider's value; a value the program sets (a
// device report, a preset, an undo) never reaches it. send may move the
// slider elsewhere with setSliderPosition (to the step the adapter took), and
// the slider then takes that instead. A move that leaves the value as it was
// (Home at the minimum) sends nothing.
void sendUserMoves(QAbstractSlider *slider, std::function<void(int position)> send);
