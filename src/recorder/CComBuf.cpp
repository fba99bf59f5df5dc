/*
 * Owns one malloc block of fixed size from construction to destruction.
 */
#include "src/recorder/CComBuf.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A size of zero or less still allocates one byte, so null can only mean failure, yet GetSize
// reports 0.
CComBuf::CComBuf(int size)
    : data_(std::malloc(size > 0 ? std::size_t(size) : 1))
    , size_(size > 0 ? size : 0)
{
    if (!data_)
        throw std::bad_alloc();
}

CComBuf::~CComBuf()
{
    std::free(data_);
}

void* CComBuf::GetBuffer()
{
    return data_;
}

void* CComBuf::GetData()
{
    return data_;
}

int CComBuf::GetSize() const
{
    return size_;
}

void CComBuf::Write(const void* source, int length, int offset)
{
    if (length != 0)
        std::memcpy(static_cast<char*>(data_) + offset, source, std::size_t(length));
}
