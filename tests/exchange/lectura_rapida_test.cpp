// The quick readers the count-file import runs once per line must read
// exactly as the slower general readers they stand in for.
#include "exchange/lectores.h"

#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"

#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Texts that sit on the edges of a quantity: signs, marks, blanks of other
// kinds, digits of other scripts, control characters.
QStringList textosDeCantidadLimite() {
    QStringList t;
    for (const char* s : {"", " ", "+", "-", "+-1", "--1", "1", "01", "  12  ", "1.", "1,", ".5", ",5", "1.5", "1,5",
                          "1.5.", "1..5", ".", ",", "+.5", "-,5", "- 5", "5 -", "1 2", "1e3", "0x1", "\t7\t", "7\r\n",
                          "\n\n3", "12345678901234567890", "5x", "x5", "+ ", "0000012,500"})
        t << QString::fromUtf8(s);
    t << QStringLiteral("\u00a05\u00a0")    // no-break space
      << QStringLiteral("\u0665")           // Arabic-Indic five
      << QStringLiteral("\u00b2")           // superscript two: not a digit
      << QStringLiteral("\u20035,\u0661")   // em space and Arabic-Indic one
      << QStringLiteral("\u200b5")          // zero-width space: not a blank
      << QStringLiteral("5\u0085")          // next line
      << QString(QChar(0)) + QStringLiteral("5");
    return t;
}

TEST(LecturaRapida, CantidadComoElPatronUnicode) {
    const QRegularExpression patron(QStringLiteral("^\\s*[-+]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    for (const QString& t : textosDeCantidadLimite())
        EXPECT_EQ(exchange::esCantidad(t), patron.match(t).hasMatch()) << t.toStdString();
}

TEST(LecturaRapida, NumeroDeCantidadComoTextoANumero) {
    const vexalon2::Utiles u;
    QStringList t = textosDeCantidadLimite();
    t << QStringLiteral("999999999") << QStringLiteral("1000000000") << QStringLiteral("007") << QStringLiteral("(5)")
      << QStringLiteral("$5") << QStringLiteral("5-") << QStringLiteral("1.234,5") << QStringLiteral(" 42 ");
    const auto lee = [](const auto& leer) -> std::optional<double> {
        try {
            return leer();
        } catch (const core::VbError&) {
            return std::nullopt;   // too large for the amount type: both refuse it
        }
    };
    for (const QString& s : t)
        EXPECT_EQ(lee([&] { return exchange::numeroDeCantidad(s); }), lee([&] { return u.TextoANumero(s).toDouble(); }))
            << s.toStdString();
}

} // namespace
