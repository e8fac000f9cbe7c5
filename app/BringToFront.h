#pragma once

class QWidget;

// Shows the window in front: back from the tray or from the minimised state, raised and
// activated as far as the window manager allows. A dialog open over it comes in front with it.
void bringToFront(QWidget* window);

// Shows the window at start-up, unless the start asked for the tray and the desktop has one;
// false when it stays hidden there.
bool showAtStart(QWidget* window, bool inTray);
