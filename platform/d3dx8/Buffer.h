/*
 * Hands out a heap block of bytes behind ID3DXBuffer. It starts with one reference and deletes
 * itself when Release brings the count to zero.
 */
#pragma once
// ID3DXBuffer: a reference-counted block of bytes that D3DX hands out (materials, adjacency).
#include <cstddef>
#include <vector>

#include "d3dx8.h"

namespace platform::d3dx {

class Buffer final : public ID3DXBuffer {
public:
    // A size of 0 still allocates one byte, so the data pointer is never a null vector pointer,
    // while GetBufferSize reports 0.
    explicit Buffer(size_t size) : bytes_(size == 0 ? 1 : size, 0), size_(size) {}

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    void* WINAPI GetBufferPointer() override { return bytes_.data(); }
    DWORD WINAPI GetBufferSize() override { return static_cast<DWORD>(size_); }

private:
    ~Buffer() override = default;
    std::vector<unsigned char> bytes_;
    size_t size_;
    ULONG refs_ = 1;
};

} // namespace platform::d3dx
