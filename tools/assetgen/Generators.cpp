// Runs every generator in a fixed order.
#include "tools/assetgen/Generators.h"

#include "tools/assetgen/AnimationArt.h"
#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/BoardArt.h"
#include "tools/assetgen/ButtonArt.h"
#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/DealerArt.h"
#include "tools/assetgen/DigitStrip.h"
#include "tools/assetgen/EffectArt.h"
#include "tools/assetgen/IconArt.h"
#include "tools/assetgen/PageArt.h"
#include "tools/assetgen/PanelArt.h"
#include "tools/assetgen/PreviewArt.h"
#include "tools/assetgen/Scenery.h"

namespace assetgen {

// All generators fill the same catalog, but only BoardArt and PageArt can make the result false.
// For PageArt that includes a page whose text does not fit.
bool Generators::runAll(Catalog& catalog, const std::string& dataFolder, const TextTable& texts) {
    bool ok = true;
    CardArt::paintAll(catalog);
    DealerArt::paintAll(catalog);
    BitmapFont::paintAll(catalog);
    DigitStrip::paintAll(catalog);
    ButtonArt::paintAll(catalog);
    PanelArt::paintAll(catalog);
    Scenery::paintAll(catalog);
    // The call stands to the left of && so that it runs whatever came before. If BoardArt fails,
    // PageArt still paints and reports its own errors, and ok stays false.
    ok = BoardArt::paintAll(catalog, dataFolder + "/layout") && ok;
    ok = PageArt::paintAll(catalog, dataFolder + "/pages") && ok;
    EffectArt::paintAll(catalog);
    AnimationArt::paintAll(catalog, texts);
    IconArt::paintAll(catalog);
    PreviewArt::paintAll(catalog, dataFolder);
    return ok;
}

} // namespace assetgen
