/*
 * Computes MD5 digests through OpenSSL's EVP interface and writes them as hexadecimal text. Memory
 * is hashed in one call, a file in chunks, so a large file is never held whole.
 */
#include "platform/basekit/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace ov::common::tools {
namespace {

std::string toHex(const unsigned char* digest, unsigned int len)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0x3A gives '3', then 'a'.
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

} // namespace

std::string md5_hex(const void* data, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data, size, digest, &len, EVP_md5(), nullptr))
        return {};
    return toHex(digest, len);
}

std::string md5_hex(const std::string& bytes)
{
    return md5_hex(bytes.data(), bytes.size());
}

std::string md5_file_hex(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return {};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr))
        return {};
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        EVP_DigestUpdate(ctx.get(), buf, n);
    // fread() gives 0 at the end of the file and on an error alike; without this test a file read
    // only in part would get the digest of its first part.
    if (std::ferror(f.get()))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    return toHex(digest, len);
}

} // namespace ov::common::tools
