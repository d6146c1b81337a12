// Movable memory blocks addressed by a handle (the form in which long binary
// values travel between the recordset, the connection and the callers), the
// holder CGlobalMem, and CLongBinary / CLongBinaryU (handle and length; the
// latter copies deeply).
#pragma once

#include <cstddef>

namespace zq {
struct GlobalBlock;
}
using HGLOBAL = zq::GlobalBlock*;

namespace zq {
// Null when the block cannot be had. Blocks are zero-filled.
HGLOBAL GlobalAlloc(std::size_t size);
void* GlobalLock(HGLOBAL handle);
bool GlobalUnlock(HGLOBAL handle);
// Null on success (as the system call answers), else the handle.
HGLOBAL GlobalFree(HGLOBAL handle);
std::size_t GlobalSize(HGLOBAL handle);
}

class CGlobalMem
{
public:
    CGlobalMem(std::size_t size, bool owned);
    explicit CGlobalMem(HGLOBAL handle);
    ~CGlobalMem();
    CGlobalMem(const CGlobalMem&) = delete;
    CGlobalMem& operator=(const CGlobalMem&) = delete;

    // Throw CMemoryException when the block cannot be had or locked.
    void Alloc(std::size_t size);
    void Attach(HGLOBAL handle);
    void Free();

    void* data = nullptr;
    HGLOBAL handle = nullptr;
    bool owned = true;
};

class CLongBinary
{
public:
    CLongBinary() = default;
    virtual ~CLongBinary();
    CLongBinary(const CLongBinary&) = delete;
    CLongBinary& operator=(const CLongBinary&) = delete;

    HGLOBAL m_hData = nullptr;
    std::size_t m_dwDataLength = 0;
};

class CLongBinaryU : public CLongBinary
{
public:
    CLongBinaryU() = default;
    CLongBinaryU(const CLongBinaryU& other);
    CLongBinaryU& operator=(const CLongBinaryU& other);
};
