/*
 * Numbers codes through a power-of-two table probed linearly from the folded hash. Lookup and
 * insertion both stop at the first empty cell, which proves a code absent because cells are never
 * emptied. Each cell's number indexes the caller's list of texts, so every call needs that same
 * list.
 */
#include "exchange/mapa_textos.h"

namespace exchange {

namespace {

quint32 huellaCodigo(QStringView codigo) {
    const size_t h = qHash(codigo);
    // Widening to 64 bits first keeps the shift by 32 defined where size_t has 32 bits.
    return quint32(h) ^ quint32(quint64(h) >> 32);
}

} // namespace

bool IndiceCodigos::guardaEnCelda(Celda& c, QStringView codigo) {
    if (codigo.size() > kLargoEnCelda)
        return false;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const char16_t u = codigo[i].unicode();
        if (u > 0xFF)
            return false;
        c.texto[i] = char(uchar(u));
    }
    c.largo = qint8(codigo.size());
    return true;
}

bool IndiceCodigos::mismaClave(const Celda& c, QStringView codigo, const TextosNumerados& distintos) {
    if (c.largo < 0)
        return distintos[size_t(c.numero)] == codigo;
    if (c.largo != codigo.size())
        return false;
    // The uchar cast matters where char is signed: a stored 0xE9 would otherwise compare as
    // negative.
    for (qsizetype i = 0; i < codigo.size(); ++i)
        if (codigo[i].unicode() != uchar(c.texto[i]))
            return false;
    return true;
}

void IndiceCodigos::crece() {
    std::vector<Celda> antes = std::move(celdas_);
    celdas_.assign(antes.empty() ? 1024 : antes.size() * 2, Celda{});
    const size_t mascara = celdas_.size() - 1;
    for (const Celda& c : antes) {
        if (c.numero < 0)
            continue;
        // Stored hashes suffice here: the keys are already distinct, so no text is compared.
        size_t i = c.huella & mascara;
        while (celdas_[i].numero >= 0)
            i = (i + 1) & mascara;
        celdas_[i] = c;
    }
}

qint32 IndiceCodigos::busca(QStringView codigo, const TextosNumerados& distintos) const {
    if (celdas_.empty())
        return -1;
    const quint32 huella = huellaCodigo(codigo);
    const size_t mascara = celdas_.size() - 1;
    for (size_t i = huella & mascara;; i = (i + 1) & mascara) {
        const Celda& c = celdas_[i];
        if (c.numero < 0)
            return -1;
        if (c.huella == huella && mismaClave(c, codigo, distintos))
            return c.numero;
    }
}

qint32 IndiceCodigos::numero(QStringView codigo, TextosNumerados& distintos) {
    // At most half the cells are used: probes stay short.
    if ((usadas_ + 1) * 2 > celdas_.size())
        crece();
    // The mask must follow any growth. With 1024 cells, the 513th code gives 1026 > 1024 and
    // doubles the table first.
    const quint32 huella = huellaCodigo(codigo);
    const size_t mascara = celdas_.size() - 1;
    size_t i = huella & mascara;
    for (;; i = (i + 1) & mascara) {
        Celda& c = celdas_[i];
        if (c.numero < 0)
            break;
        if (c.huella == huella && mismaClave(c, codigo, distintos))
            return c.numero;
    }
    Celda& c = celdas_[i];
    c.huella = huella;
    // Taken before the append below, so it equals the new text's index.
    c.numero = qint32(distintos.size());
    if (!guardaEnCelda(c, codigo))
        c.largo = -1;
    distintos.push_back(codigo);
    ++usadas_;
    return c.numero;
}

} // namespace exchange
