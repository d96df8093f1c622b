// Month layouts, month names and the date mask.
#include "codebox/calendario.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeboxCalendario, MesesYDias) {
    // September 2024 starts on a Sunday, June 2024 on a Saturday.
    const auto sep = codebox::armarAlmanaque(9, 2024);
    EXPECT_EQ(sep[0].caption, QStringLiteral("1"));
    EXPECT_EQ(sep[0].color, codebox::BotonDia::Rojo);
    EXPECT_EQ(sep[1].color, codebox::BotonDia::Azul);
    EXPECT_EQ(sep[30].caption, QStringLiteral("."));
    const auto jun = codebox::armarAlmanaque(6, 2024);
    EXPECT_EQ(jun[5].caption, QStringLiteral("."));
    EXPECT_EQ(jun[5].color, codebox::BotonDia::Negro);
    EXPECT_EQ(jun[6].caption, QStringLiteral("1"));
    EXPECT_EQ(jun[35].caption, QStringLiteral("30"));

    EXPECT_EQ(codebox::CantidadDeDiasDelmes(2, 2024), 29);
    EXPECT_EQ(codebox::CantidadDeDiasDelmes(2, 2023), 28);
    EXPECT_EQ(codebox::CantidadDeDiasDelmes(2, 2000), 29);
    EXPECT_EQ(codebox::CantidadDeDiasDelmes(12, 1999), 31);
    EXPECT_EQ(codebox::Nromes(QStringLiteral("septiembre")), 9);
    EXPECT_EQ(codebox::Nromes(QStringLiteral("Brumario")), 0);
    EXPECT_EQ(codebox::NombreMes(13), QString());
    EXPECT_EQ(codebox::anios().size(), 120);
    EXPECT_EQ(codebox::anios().front(), QStringLiteral("1930"));
    EXPECT_EQ(codebox::anios().back(), QStringLiteral("2049"));

    // A day button writes the whole date; an unknown month writes nothing.
    EXPECT_EQ(codebox::textoDia(5, 3, QStringLiteral(" 2024 ")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(codebox::textoDia(5, 0, QStringLiteral("2024")), QString());
}

// The calendar's year box and the typed date read a year alike.
TEST(CodeboxCalendario, AnioCortoIgualQueEnLaFechaTecleada) {
    const std::pair<const char*, int> casos[] = {{"24", 2024}, {"5", 2005}, {"29", 2029}, {"30", 1930},
                                                 {"95", 1995}, {" 2024 ", 2024}, {"1930", 1930}, {"x", 0},
                                                 {"", 0},      {"20 24", 0}};
    for (const auto& [texto, anio] : casos) {
        EXPECT_EQ(codebox::anioTecleado(QString::fromLatin1(texto)).value_or(0), anio) << texto;
        if (anio) {
            EXPECT_EQ(codebox::leerFecha(QStringLiteral("5/3/") + QString::fromLatin1(texto).trimmed())->year(), anio)
                << texto;
        }
    }
    EXPECT_EQ(codebox::textoDia(5, 3, QStringLiteral("24")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(codebox::textoDia(5, 3, QStringLiteral("x")), QString());
}

TEST(CodeboxCalendario, MascaraDeFecha) {
    // Typing 15032024 into an empty box passes over the slashes.
    QString texto;
    int caret = 0;
    for (const char k : QByteArray("15032024")) {
        const auto m = codebox::ClsDatosOk(QStringLiteral("FECHA"), texto, caret, 10, k);
        ASSERT_TRUE(m.consumida);
        texto = m.texto;
        caret = m.caret;
    }
    EXPECT_EQ(texto, QStringLiteral("15/03/2024"));

    auto m = codebox::ClsDatosOk(QStringLiteral("fecha"), QString(), 0, 10, '1');
    EXPECT_EQ(m.texto, QStringLiteral("1 /  /    "));
    EXPECT_EQ(m.caret, 2);
    m = codebox::ClsDatosOk(QStringLiteral("FECHA"), m.texto, m.caret, 10, 8);
    EXPECT_EQ(m.texto, QStringLiteral("1 /  /    "));
    EXPECT_EQ(m.caret, 1);
    m = codebox::ClsDatosOk(QStringLiteral("FECHA"), m.texto, m.caret, 10, 'x');
    EXPECT_EQ(m.texto, QStringLiteral("1 /  /    "));
    // A text out of the mask's form is put into it by the next key.
    m = codebox::ClsDatosOk(QStringLiteral("FECHA"), QStringLiteral("05/3/2024"), 0, 10, 'x');
    EXPECT_EQ(m.texto, QStringLiteral("05/3 /024 "));
    // Enter empties a text that is no date and keeps a date.
    EXPECT_EQ(codebox::ClsDatosOk(QStringLiteral("FECHA"), QStringLiteral("31/02/2024"), 10, 10, 13).texto, QString());
    EXPECT_EQ(codebox::ClsDatosOk(QStringLiteral("FECHA"), QStringLiteral("29/02/2024"), 10, 10, 13).texto,
              QStringLiteral("29/02/2024"));
    // Another box keeps its key.
    EXPECT_FALSE(codebox::ClsDatosOk(QStringLiteral("V_TA_Rubros"), QStringLiteral("ab"), 2, 50, 'c').consumida);
}

} // namespace
