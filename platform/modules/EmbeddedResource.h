// The table of the program's own resources, generated at build time by fennimoor_embed_resources()
// (platform/modules/family.cmake) into an object library that the program links.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* type; // "FILE", or "#14" (icon) and "#12" (cursor) for numbered types
    const char* name; // upper case, or "#102" for a numbered resource
    const unsigned char* data;
    size_t size;
    int hotX; // cursors: the hot spot
    int hotY;
};

struct EmbeddedResourceTable {
    const EmbeddedResource* entries;
    size_t count;
};

// Defined by the generated table; weak, so programs that embed nothing (the build tools, most
// test programs) link without one and simply have no resources.
const EmbeddedResourceTable* fennimoorEmbeddedResources() __attribute__((weak));

// The canonical key of a resource name or type: "#<number>" for a number (or a "#<digits>"
// string), otherwise the string in upper case; empty for a null pointer.
void embeddedResourceKey(const char* nameOrNumber, char* key, size_t keySize);
