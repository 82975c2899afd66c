// Vertex declarations: element lists checked and reduced to the attribute offsets.
#include "platform/d3d9/VertexDeclaration.h"

#include "platform/d3d9/Device.h"

namespace d3d9gl {

// Walks a caller's element list once, copying it and noting the byte offsets of position, colour
// and texture coordinates, and builds a declaration only if a usable position was found. An
// element of another usage or type stays in the copy but leaves the layout alone. GetDeclaration
// hands the copy back, end marker included.
VertexDeclaration* VertexDeclaration::create(Device* device, const D3DVERTEXELEMENT9* elements) {
    if (!elements)
        return nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    VertexLayout layout;
    for (const D3DVERTEXELEMENT9* e = elements;; ++e) {
        list.push_back(*e);
        if (e->Stream == 0xFF)
            break;
        // The end marker is tested first, so up to 64 elements and their marker pass; this also
        // stops the walk over a list with no marker.
        if (list.size() > 64 || e->Stream != 0)
            return nullptr;
        bool positional = e->Usage == D3DDECLUSAGE_POSITIONT || e->Usage == D3DDECLUSAGE_POSITION;
        if (positional && (e->Type == D3DDECLTYPE_FLOAT4 || e->Type == D3DDECLTYPE_FLOAT3)) {
            layout.position = e->Offset;
            layout.positionType = e->Type;
        } else if (e->Usage == D3DDECLUSAGE_COLOR && e->UsageIndex == 0 &&
                   e->Type == D3DDECLTYPE_D3DCOLOR) {
            layout.color = e->Offset;
        } else if (e->Usage == D3DDECLUSAGE_TEXCOORD && e->UsageIndex == 0 &&
                   e->Type == D3DDECLTYPE_FLOAT2) {
            layout.texcoord = e->Offset;
        }
    }
    // Offsets start at -1, so 0 is a position found at the start of the vertex.
    if (layout.position < 0)
        return nullptr;
    return new VertexDeclaration(device, std::move(list), layout);
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements,
                                     VertexLayout layout)
    : m_device(device), m_elements(std::move(elements)), m_layout(layout) {
    m_device->AddRef();
}

VertexDeclaration::~VertexDeclaration() {
    m_device->unbind(this);
    m_device->Release();
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!count)
        return D3DERR_INVALIDCALL;
    // With no array the caller learns the count alone; an array must hold that many elements,
    // marker included.
    if (elements)
        for (size_t i = 0; i < m_elements.size(); ++i)
            elements[i] = m_elements[i];
    *count = static_cast<UINT>(m_elements.size());
    return D3D_OK;
}

} // namespace d3d9gl
