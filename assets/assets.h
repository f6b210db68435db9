#pragma once
// The game's pictures live as Qt resources in a static library, so a program
// that links it calls init() once, before it loads the first picture.

namespace assets {

void init();

}  // namespace assets
