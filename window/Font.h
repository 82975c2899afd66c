// window::Font, a GDI font of 10-pixel character height in a named face, and its metrics made on
// first request (the loader thread builds text sprites while the window thread paints).
#pragma once

#include "lang/Object.h"
#include "platform/kernel/wintypes.h"

namespace window {

class FontMetrics;

class Font : public lang::Object {
public:
    explicit Font(const char* face);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Font"; }

    // The metrics, made once even when several threads ask first; the caller owns one reference.
    FontMetrics* getFontMetrics();

    HFONT hfont;
    FontMetrics* metrics;
};

} // namespace window
