#pragma once

// A heap byte buffer carrying the bytes of an encoded audio frame.
class CComBuf {
public:
    explicit CComBuf(int size);
    virtual ~CComBuf();
    CComBuf(const CComBuf&) = delete;
    CComBuf& operator=(const CComBuf&) = delete;

    virtual void* GetBuffer();
    virtual void* GetData();
    virtual int GetSize() const;
    // The caller keeps offset + length within the size.
    virtual void Write(const void* source, int length, int offset);

private:
    void* data_ = nullptr;
    int size_ = 0;
};
