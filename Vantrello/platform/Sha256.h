#pragma once

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

// An incremental SHA-256 digest (OpenSSL EVP). One object per stream of
// bytes; not shared between threads; movable, not copyable.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;

    static constexpr int digestSize = 32;

    void add(const char *data, qsizetype length);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    // The 32-byte digest of everything added. The object must not be used
    // afterwards except to be assigned, restarted or destroyed.
    QByteArray finish();
    // The same into `digest` (digestSize bytes), without an allocation.
    void finish(char *digest);
    // Starts a new digest in the same object: cheaper than a new object for
    // many short streams.
    void restart();

    // 64 lower-case hexadecimal characters, two per byte.
    static QByteArray hexKey(const QByteArray &digest) { return digest.toHex(); }

private:
    struct Free
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};
