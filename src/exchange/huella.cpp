/*
 * Computes a SHA-256 through one OpenSSL context; the first failed call sets a flag that is not
 * cleared, so later pieces are skipped and the result comes back empty.
 */
#include "exchange/huella.h"

#include <QIODevice>

#include <openssl/evp.h>

namespace exchange {

struct HuellaSha256::Estado {
    EVP_MD_CTX* ctx = nullptr;
    bool fallo = false;
};

HuellaSha256::HuellaSha256() : estado_(new Estado) {
    estado_->ctx = EVP_MD_CTX_new();
    // The null test comes first, so a failed allocation never reaches the init call.
    estado_->fallo = !estado_->ctx || EVP_DigestInit_ex(estado_->ctx, EVP_sha256(), nullptr) != 1;
}

HuellaSha256::~HuellaSha256() {
    EVP_MD_CTX_free(estado_->ctx);
    delete estado_;
}

void HuellaSha256::addData(QByteArrayView datos) {
    if (!estado_->fallo && !datos.isEmpty())
        estado_->fallo = EVP_DigestUpdate(estado_->ctx, datos.data(), size_t(datos.size())) != 1;
}

bool HuellaSha256::addData(QIODevice* dispositivo) {
    QByteArray trozo(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = dispositivo->read(trozo.data(), trozo.size());
        if (n < 0)
            return false;
        // Zero bytes ends the loop; a digest failure midway is reported only here, after the
        // remaining pieces were read and ignored.
        if (n == 0)
            return !estado_->fallo;
        addData(QByteArrayView(trozo.constData(), qsizetype(n)));
    }
}

QByteArray HuellaSha256::result() {
    QByteArray r(32, Qt::Uninitialized);
    unsigned int n = 0;
    // Finalising closes the context, so a second call cannot give the digest again.
    if (estado_->fallo || EVP_DigestFinal_ex(estado_->ctx, reinterpret_cast<unsigned char*>(r.data()), &n) != 1 ||
        n != 32)
        return {};
    return r;
}

} // namespace exchange
