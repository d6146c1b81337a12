// Handle-addressed memory blocks, CGlobalMem and the long binary holders.
#include "core/CGlobalMem.h"

#include "core/CException.h"

#include <cstring>
#include <memory>
#include <new>

namespace zq {

// Keeps memory blocks behind handles, each handle being a pointer to this record, which owns the
// bytes and counts the locks. CGlobalMem holds one block locked from Alloc or Attach until Free,
// while the long binary classes store a handle with its length and free it on destruction.
// Allocation reports failure by null, which CGlobalMem turns into an exception.
struct GlobalBlock {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;
    int locks = 0;
};

HGLOBAL GlobalAlloc(std::size_t size)
{
    auto block = std::unique_ptr<GlobalBlock>(new (std::nothrow) GlobalBlock);
    if (!block)
        return nullptr;
    // An empty block still gets one byte, so that locking it gives a non-null address; its
    // recorded size stays 0. The trailing parentheses zero the bytes.
    block->bytes.reset(new (std::nothrow) std::byte[size == 0 ? 1 : size]());
    if (!block->bytes)
        return nullptr;
    block->size = size;
    return block.release();
}

void* GlobalLock(HGLOBAL handle)
{
    if (!handle)
        return nullptr;
    ++handle->locks;
    return handle->bytes.get();
}

// True means still locked: after two locks the first unlock returns true and the second false. A
// null or unlocked handle also gives false.
bool GlobalUnlock(HGLOBAL handle)
{
    if (!handle || handle->locks == 0)
        return false;
    return --handle->locks > 0;
}

// The lock count is not consulted, so pointers from GlobalLock become invalid here even while
// locks are open.
HGLOBAL GlobalFree(HGLOBAL handle)
{
    delete handle;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL handle)
{
    return handle ? handle->size : 0;
}

} // namespace zq

CGlobalMem::CGlobalMem(std::size_t size, bool owned_) : owned(owned_)
{
    Alloc(size);
}

CGlobalMem::CGlobalMem(HGLOBAL h)
{
    Attach(h);
}

CGlobalMem::~CGlobalMem()
{
    Free();
}

void CGlobalMem::Alloc(std::size_t size)
{
    Free();
    handle = zq::GlobalAlloc(size);
    if (!handle)
        throw CMemoryException();
    data = zq::GlobalLock(handle);
    if (!data) {
        handle = zq::GlobalFree(handle);
        throw CMemoryException();
    }
}

// Takes over ownership of h, which must not be the owned block already held, since that one is
// freed first. A null handle throws.
void CGlobalMem::Attach(HGLOBAL h)
{
    Free();
    owned = true;
    handle = h;
    data = zq::GlobalLock(handle);
    if (!data) {
        handle = zq::GlobalFree(handle);
        throw CMemoryException();
    }
}

// A block that is not owned is only unlocked and stays with its owner. The cleared fields make a
// second call harmless.
void CGlobalMem::Free()
{
    if (handle) {
        zq::GlobalUnlock(handle);
        if (owned)
            zq::GlobalFree(handle);
    }
    handle = nullptr;
    data = nullptr;
}

CLongBinary::~CLongBinary()
{
    if (m_hData)
        zq::GlobalFree(m_hData);
}

// The base is default-constructed because its copying is deleted; the assignment then starts from
// an empty holder.
CLongBinaryU::CLongBinaryU(const CLongBinaryU& other) : CLongBinary()
{
    *this = other;
}

CLongBinaryU& CLongBinaryU::operator=(const CLongBinaryU& other)
{
    if (this == &other)
        return *this;
    // The old value goes first, so if the allocation below fails the target is empty and not
    // stale.
    if (m_hData)
        m_hData = zq::GlobalFree(m_hData);
    m_dwDataLength = 0;
    if (!other.m_hData)
        return *this;
    HGLOBAL copy = zq::GlobalAlloc(other.m_dwDataLength);
    if (!copy)
        return *this; // stays empty
    // The length must not exceed the source block, as that many bytes are read. Both locks are
    // released right after.
    std::memcpy(zq::GlobalLock(copy), zq::GlobalLock(other.m_hData), other.m_dwDataLength);
    zq::GlobalUnlock(copy);
    zq::GlobalUnlock(other.m_hData);
    m_hData = copy;
    m_dwDataLength = other.m_dwDataLength;
    return *this;
}
