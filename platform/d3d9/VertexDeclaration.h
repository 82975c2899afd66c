// A vertex declaration, reduced to what the pipeline reads: where position, colour and the first
// texture coordinates sit in a vertex of stream 0.
#pragma once

#include "platform/d3d9/ComObject.h"

#include <vector>

namespace d3d9gl {

class Device;

struct VertexLayout {
    int position = -1; // offset of the FLOAT4 POSITIONT (or POSITION) element
    int positionType = D3DDECLTYPE_FLOAT4;
    int color = -1;    // offset of the D3DCOLOR COLOR 0 element
    int texcoord = -1; // offset of the FLOAT2 TEXCOORD 0 element
};

class VertexDeclaration : public ComObject<IDirect3DVertexDeclaration9> {
public:
    // Null when the element list is not one this stand-in can draw.
    static VertexDeclaration* create(Device* device, const D3DVERTEXELEMENT9* elements);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    const VertexLayout& layout() const { return m_layout; }

private:
    VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, VertexLayout layout);
    ~VertexDeclaration() override;

    Device* m_device;
    std::vector<D3DVERTEXELEMENT9> m_elements; // with the end marker
    VertexLayout m_layout;
};

} // namespace d3d9gl
