// The count file's code index against a plain map: same numbers, same
// order of first appearance, whatever the codes' length or characters.
#include "exchange/mapa_textos.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

TEST(IndiceCodigos, NumeraComoUnMapaEnOrdenDeAparicion) {
    // Barcodes, codes too long to keep in a cell, codes beyond Latin-1,
    // codes that differ in case or in a trailing blank only.
    const QString formas[] = {QStringLiteral("779%1"), QStringLiteral("ARTICULO-DE-CODIGO-LARGO-%1"),
                              QStringLiteral("\u00D1%1"), QStringLiteral("\u0100%1"), QStringLiteral("a%1"),
                              QStringLiteral("A%1"), QStringLiteral("A%1 "), QStringLiteral("%1").rightJustified(25)};
    exchange::IndiceCodigos indice;
    exchange::TextosNumerados distintos;
    std::unordered_map<QString, qint32> esperado;
    quint32 x = 7;
    for (int n = 0; n < 200000; ++n) {
        x = x * 1103515245u + 12345u;
        const QString codigo = formas[(x >> 8) % 8].arg((x >> 12) % 30000);
        const qint32 antes = indice.busca(codigo, distintos);
        const auto [it, nuevo] = esperado.try_emplace(codigo, qint32(esperado.size()));
        ASSERT_EQ(antes, nuevo ? -1 : it->second) << codigo.toStdString();
        ASSERT_EQ(indice.numero(codigo, distintos), it->second) << codigo.toStdString();
        if (nuevo) {
            ASSERT_EQ(distintos.back(), codigo);
        }
    }
    EXPECT_EQ(distintos.size(), esperado.size());
    EXPECT_GT(esperado.size(), size_t(100000));   // the table grew many times
}

} // namespace
