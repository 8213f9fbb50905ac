#pragma once

#include <functional>

class QWidget;

// Runs `work` once, right after `widget` has painted for the first time, so
// what the first picture does not need (the window icon, hidden helpers)
// waits until the user already sees the window. A widget that is never shown
// never runs it; `work` is dropped with the widget.
void runAfterFirstPaint(QWidget *widget, std::function<void()> work);
