// Screen mock-ups for the contact sheet: the generated pieces put together as the game shows
// them (a Klondike table, the main menu, the win box), to judge the look as a whole.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <string>

namespace assetgen {

class PreviewArt {
public:
    static void paintAll(Catalog& catalog, const std::string& dataFolder);

private:
    static Picture table(const Catalog& catalog, const std::string& dataFolder);
    static Picture mainMenu(const Catalog& catalog);
    static Picture fontSamples();
    static Picture winBox(const Catalog& catalog, const Picture& table);
};

} // namespace assetgen
