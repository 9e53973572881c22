#include "Vantrello/platform/Sha256.h"

#include <openssl/evp.h>

void Sha256::Free::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

namespace {

// Fetched once: an implicit fetch on every initialisation goes through the
// provider store's locks, which threads hashing many small files contend for.
const EVP_MD *sha256Algorithm()
{
    static EVP_MD *const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_context.get(), sha256Algorithm(), nullptr);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::add(const char *data, qsizetype length)
{
    EVP_DigestUpdate(m_context.get(), data, size_t(length));
}

QByteArray Sha256::finish()
{
    QByteArray digest(digestSize, Qt::Uninitialized);
    finish(digest.data());
    return digest;
}

void Sha256::finish(char *digest)
{
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest), &length);
}

void Sha256::restart()
{
    EVP_DigestInit_ex(m_context.get(), sha256Algorithm(), nullptr);
}
