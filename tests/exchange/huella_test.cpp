// The count files' fingerprint against Qt's own SHA-256: the stored
// fingerprints of files imported earlier must keep matching.
#include "exchange/huella.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray bytesParaHuella(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Sizes around the digest's 64-byte blocks and the device reads' 1 MB
// pieces, whole or fed in uneven pieces.
TEST(HuellaSha256, DaLaMismaHuellaQueQt) {
    for (const qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(55), qsizetype(56), qsizetype(64),
                              qsizetype(1000), qsizetype(1 << 20), qsizetype((1 << 20) + 1), qsizetype(3 << 20)}) {
        SCOPED_TRACE(n);
        const QByteArray datos = bytesParaHuella(n);
        const QByteArray esperada = QCryptographicHash::hash(datos, QCryptographicHash::Sha256);

        exchange::HuellaSha256 porTrozos;
        for (qsizetype i = 0; i < n; i += 777)
            porTrozos.addData(QByteArrayView(datos.constData() + i, std::min<qsizetype>(777, n - i)));
        EXPECT_EQ(porTrozos.result().toHex(), esperada.toHex());

        QBuffer dispositivo;
        dispositivo.setData(datos);
        ASSERT_TRUE(dispositivo.open(QIODevice::ReadOnly));
        exchange::HuellaSha256 delDispositivo;
        EXPECT_TRUE(delDispositivo.addData(&dispositivo));
        EXPECT_EQ(delDispositivo.result().toHex(), esperada.toHex());
    }
}

TEST(HuellaSha256, UnDispositivoQueNoSePuedeLeerFalla) {
    QBuffer cerrado;
    exchange::HuellaSha256 h;
    EXPECT_FALSE(h.addData(&cerrado));
}

} // namespace
