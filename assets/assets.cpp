#include "assets/assets.h"

#include <QtGlobal>

// The resource registration must be named outside any namespace.
static void register_pictures()
{
    Q_INIT_RESOURCE(assets);
}

namespace assets {

void init()
{
    // Registering twice is harmless: Qt ignores a resource it already holds.
    register_pictures();
}

}  // namespace assets
