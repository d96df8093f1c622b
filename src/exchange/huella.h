#pragma once
// The SHA-256 of a count file's bytes, added a piece at a time. A file is
// summed twice per import (once to know whether it was imported already,
// once as its lines are read); the system's cryptographic library does it
// several times faster than Qt's own code, which matters for a file of a
// million scans. Gives the same digest as QCryptographicHash::Sha256.
#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace exchange {

class HuellaSha256 {
public:
    HuellaSha256();
    ~HuellaSha256();
    HuellaSha256(const HuellaSha256&) = delete;
    HuellaSha256& operator=(const HuellaSha256&) = delete;

    void addData(QByteArrayView datos);
    // Reads the device to its end, adding every byte; false on a read error
    // (or when the library failed).
    bool addData(QIODevice* dispositivo);
    // The 32 bytes of the digest, empty when the library failed; nothing may
    // be added after it.
    QByteArray result();

private:
    struct Estado;
    Estado* estado_;
};

} // namespace exchange
