// Dialog panels and the small pieces of the user interface: check marks, the volume knob and
// slider, the card-back selector frame, the console's title-frame pieces, badges and signs.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cairo.h>

#include <string>

namespace assetgen {

class PanelArt {
public:
    static void paintAll(Catalog& catalog);
    // A framed panel w x h with an optional title band; used by the pages as well.
    static Picture panel(int w, int h, const std::string& title, uint32_t top, uint32_t bottom,
                         double opacity = 0.96);

private:
    static void paintPanels(Catalog& catalog);
    // A heading (and a line under it, when given) printed on an info panel.
    static void caption(Picture& pic, const std::string& heading, const std::string& line);
    // A pale tag for a line of dark small print on a dark panel.
    static void versionTag(Picture& pic, double x, double y, double w, double h);
    static void paintControls(Catalog& catalog);
    static void paintConsole(Catalog& catalog);
    static void paintSigns(Catalog& catalog);
};

} // namespace assetgen
