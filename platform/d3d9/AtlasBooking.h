// Rectangles of the shared texture atlas taken ahead for pictures about to be drawn for the first
// time.
#pragma once

namespace d3d9gl {

// Books a rectangle for a texture of this size (any thread): the next texture of the size placed
// in the atlas takes it. Pictures booked together before a frame get their rectangles at once,
// so the atlas page's texture is made once at the height they need instead of being made taller,
// and cleared again, picture by picture. What no texture took by the next present is given back.
void bookAtlasRectangle(int width, int height);

} // namespace d3d9gl
