// The places of the card, text, number and particle sprites' globals in the first start-up run.
#pragma once

#include "lang/Startup.h"

namespace sprite {

void placeCardAndTextGlobals(lang::StartupTable& table);

} // namespace sprite
