// Compiled as a file of the game core is: it must not find the window's
// headers, so the core cannot come to depend on Qt.
#include "game/game.h"
#include "ui/main_window.h"
