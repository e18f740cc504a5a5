#pragma once
// Where windows go.  On X11 the program centres its windows itself; on Wayland the
// compositor alone places top-level windows (a program cannot move them or learn
// where they are), so the program leaves their positions to it.
#include <QPoint>

class QWidget;

// True on Wayland, where positions of top-level windows belong to the compositor.
bool CompositorPlacesWindows();

// Moves window to topLeft, unless the compositor places windows.
void PlaceWindow(QWidget* window, QPoint topLeft);

// Centres window on its owner window while the owner is shown; otherwise (a first run,
// or the owner hidden in the tray) on the screen, where the window system would put
// it in a corner.  Unless the compositor places windows.
void CentreOnOwner(QWidget* window);
