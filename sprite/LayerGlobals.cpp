// Every layer's placing function, called in one place.
#include "sprite/LayerGlobals.h"

#include "sound/AudioClip.h"
#include "sprite/SpriteGlobals.h"
#include "sprite/UserGlobals.h"
#include "window/ComponentGlobals.h"
#include "window/Direct3DGlobals.h"
#include "window/WindowGlobals.h"

namespace sprite {

// Hands the caller's one table to each layer's placing function in turn, the class library first
// and the sprite units last. It only places entries; starting the table stays with the caller.
void placeAllLayerGlobals(lang::StartupTable& table) {
    lang::placeClassLibraryGlobals(table);
    window::placeDirect3DGlobals(table);
    window::placeComponentGlobals(table);
    window::placeWindowGlobals(table);
    window::placeAudioGlobals(table);
    placeSpriteGlobals(table);
    placeUserGlobals(table);
}

} // namespace sprite
