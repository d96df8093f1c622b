// The count-file line layouts as tables of lines and what they give.
#include "exchange/lectores.h"

#include "platform/companion/utiles.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using exchange::LineaConteo;

// Checks how exchange splits one line of a count file into a LineaConteo: a state, a code, a sign
// and a quantity that stays text. The tests are tables of lines with the result expected; a
// CasoLinea row is checked by comparaLinea, while tables that need a number, a format or control
// characters use a struct of their own. Later tests go past the layouts: the size of quantities,
// the message for a refused line, the cutting of bytes into lines, and the short reader of Unitech
// basic lines, which is held against the general one. Nothing is shared between tests, so they can
// run in any order.
struct CasoLinea {
    const char* linea;
    LineaConteo::Estado estado;
    const char* codigo;
    const char* signo;
    const char* cantidad;
};

// Compares the three texts only when the expected state is Valida or SoloCodigo. For a refused
// line the empty texts in the table are placeholders and are not compared, because a reader may
// keep the field it refused so that motivoLinea can quote it.
void comparaLinea(const LineaConteo& l, const CasoLinea& c) {
    // A failure inside this helper would show only its own line number; the trace adds the text of
    // the row that failed.
    SCOPED_TRACE(c.linea);
    EXPECT_EQ(l.estado, c.estado);
    if (c.estado == LineaConteo::Valida || c.estado == LineaConteo::SoloCodigo) {
        EXPECT_EQ(l.codigo.toStdString(), c.codigo);
        EXPECT_EQ(l.signo.toStdString(), c.signo);
        EXPECT_EQ(l.cantidad.toStdString(), c.cantidad);
    }
}

// Columns 1-14 hold the code, 15 the sign and 17-26 the quantity with three implied decimals. In
// the first row 123456789012 is left after the leading zeros; its digits weighted 1 and 3 in turn
// add up to 92, so the check digit is 8 and the code 1234567890128. The quantity 0000012500
// becomes "0000012,500". The second row has 13 digits, so the weights start at 3, the sum is 43
// and the check digit 7, giving a code of 14.
TEST(LectorSymbol, LineasDeEjemploYMalFormadas) {
    const CasoLinea casos[] = {
        {"00123456789012+ 000001250000", LineaConteo::Valida, "1234567890128", "+", "0000012,500"},
        {"01779000000001- 000000200000", LineaConteo::Valida, "17790000000017", "-", "0000002,000"},
        // Columns 27-28 never change the quantity.
        {"00123456789012+ 000001250099", LineaConteo::Valida, "1234567890128", "+", "0000012,500"},
        // Blanks instead of leading zeros read the same.
        {"  123456789012+ 000001250000", LineaConteo::Valida, "1234567890128", "+", "0000012,500"},
        // A sign is "+" or "-": a blank or any other character keeps the line out.
        {"00123456789012  000001000000", LineaConteo::SinSigno, "", "", ""},
        {"00123456789012x 000001000000", LineaConteo::SinSigno, "", "", ""},
        {"", LineaConteo::Vacia, "", "", ""},
        {"      ", LineaConteo::Vacia, "", "", ""},
        {"00123456789012+", LineaConteo::SinCantidad, "", "", ""},
        {"00123456789012+ 00000AB50000", LineaConteo::SinCantidad, "", "", ""},
    };
    for (const auto& c : casos)
        comparaLinea(exchange::separaSymbol(QString::fromUtf8(c.linea)), c);
    // The quantity text carries no sign in this layout, so a caller has to ask positiva() whether
    // the count adds or subtracts.
    EXPECT_FALSE(exchange::separaSymbol(QStringLiteral("00123456789012- 000000010000")).positiva());
    EXPECT_TRUE(exchange::separaSymbol(QStringLiteral("00123456789012+ 000000010000")).positiva());
}

// The code is in columns 2-13 and the quantity in 16-25, taken as whole units. For 779123456789
// the weighted sum is 132, so an 8 is added; for 123456789, read as 000123456789, it is 95 and the
// check digit is 5. The layout has no sign column, and a valid line comes out with "+".
TEST(LectorPSion, LineasDeEjemploYMalFormadas) {
    const CasoLinea casos[] = {
        {" 779123456789  0000000012", LineaConteo::Valida, "7791234567898", "+", "0000000012"},
        // Leading blanks count as zeros in the check digit and are trimmed.
        {"    123456789  0000000003", LineaConteo::Valida, "1234567895", "+", "0000000003"},
        // Column 1, 14-15 and what follows column 25 do not matter.
        {"X779123456789AB0000000012ZZZ", LineaConteo::Valida, "7791234567898", "+", "0000000012"},
        {"A", LineaConteo::Vacia, "", "", ""},   // one character: no code
        {" 779123456789", LineaConteo::SinCantidad, "", "", ""},
        {" 779123456789  00000000x2", LineaConteo::SinCantidad, "", "", ""},
    };
    for (const auto& c : casos) {
        // Vacia in this table only selects this branch: the state really expected for "A" is
        // SinCodigo, since column 1 is not part of the code. It is compared by itself, without the
        // texts.
        if (c.estado == LineaConteo::Vacia)
            EXPECT_EQ(exchange::separaPSion(QString::fromUtf8(c.linea)).estado, LineaConteo::SinCodigo);
        else
            comparaLinea(exchange::separaPSion(QString::fromUtf8(c.linea)), c);
    }
}

// Two shapes are read: quantity "+" code, and code "," quantity. The "+" is looked for first, so
// "2,5+7791234567898" is 2,5 units and not a code "2". Without a "+" the first "," splits, so
// "7791234567898 , 2,5" keeps the second comma as the decimal mark of " 2,5".
TEST(LectorUnitechBasico, LineasDeEjemploYMalFormadas) {
    const CasoLinea casos[] = {
        {"5+7791234567898", LineaConteo::Valida, "7791234567898", "+", "5"},
        {"7791234567898,5", LineaConteo::Valida, "7791234567898", "+", "5"},
        // Blanks around the code go, around the quantity stay.
        {" 5 +  7791234567898 ", LineaConteo::Valida, "7791234567898", "+", " 5 "},
        {"7791234567898 , 2,5", LineaConteo::Valida, "7791234567898", "+", " 2,5"},
        // A "," before the "+" stays in the quantity.
        {"2,5+7791234567898", LineaConteo::Valida, "7791234567898", "+", "2,5"},
        {"+7791234567898", LineaConteo::SinCantidad, "", "", ""},
        {"7791234567898,", LineaConteo::SinCantidad, "", "", ""},
        {",5", LineaConteo::SinCodigo, "", "", ""},
        {"7791234567898", LineaConteo::SinSeparador, "", "", ""},
        {"", LineaConteo::Vacia, "", "", ""},
    };
    for (const auto& c : casos)
        comparaLinea(exchange::separaUnitechBasico(QString::fromUtf8(c.linea)), c);
}

// The code is in columns 1-14, the sign in 15 and the quantity in 16-26, whose last three digits
// are decimals: 00000012500 gives "00000012,500". Text after column 26 is ignored. No check digit
// is added here: a code of 13 or 14 digits stays as it is. The quantity must be digits alone, so a
// second sign, as in "+-0000012500", makes it SinCantidad.
TEST(LectorUnitech, LineasDeEjemploYMalFormadas) {
    const CasoLinea casos[] = {
        {"7791234567898 +00000012500", LineaConteo::Valida, "7791234567898", "+", "00000012,500"},
        // A 12-digit code gets one zero in front; "-" is a negative count, a
        // blank or any other sign keeps the line out.
        {"779123456789  -00000000300", LineaConteo::Valida, "0779123456789", "-", "00000000,300"},
        {"779123456789   00000000300", LineaConteo::SinSigno, "", "", ""},
        {"      123     X00000001000", LineaConteo::SinSigno, "", "", ""},
        {"11234567890125+00000003000zz", LineaConteo::Valida, "11234567890125", "+", "00000003,000"},
        {"", LineaConteo::Vacia, "", "", ""},
        {"                          ", LineaConteo::Vacia, "", "", ""},
        {"              +00000003000", LineaConteo::SinCodigo, "", "", ""},
        {"7791234567898 +", LineaConteo::SinCantidad, "", "", ""},
        {"7791234567898 +0000001A500", LineaConteo::SinCantidad, "", "", ""},
        {"7791234567898 +-0000012500", LineaConteo::SinCantidad, "", "", ""},
    };
    for (const CasoLinea& c : casos)
        comparaLinea(exchange::separaUnitech(QString::fromLatin1(c.linea)), c);
}

TEST(LectorSos, CodigoInternoYCantidadLeidaComoEstaEscrita) {
    // Columns 2-7 the code, 43-50 the quantity.
    auto linea = [](const char* codigo, const char* cantidad) {
        // One blank, six characters of code and 35 dots make 42 columns, so the quantity starts at
        // column 43. This holds only while the code passed in is exactly six characters long; a
        // shorter one would move the quantity to the left.
        return QStringLiteral(" %1%2%3").arg(QString::fromLatin1(codigo), QString(35, QLatin1Char('.')),
                                              QString::fromLatin1(cantidad));
    };
    // This layout needs its own row type because the quantity is compared as a number: the field
    // is free text, and "12,50" and "12.50" must both give 12.5.
    struct Caso {
        QString linea;
        LineaConteo::Estado estado;
        const char* codigo;
        double cantidad;   // signed
    };
    // Blanks inside the number are dropped, so "1 2 3" is 123, but any other stray character
    // refuses the field. "1.234,50" is refused for having two marks; there is no thousands
    // separator. "-1E14" is out of range because written out it has fifteen whole digits, one more
    // than the fourteen a sheet holds.
    const Caso casos[] = {
        {linea("  A12 ", "  -12.50"), LineaConteo::Valida, "A12", -12.5},
        // A decimal comma is a decimal mark.
        {linea("  A12 ", "  -12,50"), LineaConteo::Valida, "A12", -12.5},
        {linea("  A12 ", "   12,50"), LineaConteo::Valida, "A12", 12.5},
        {linea("  A12 ", "     ,25"), LineaConteo::Valida, "A12", 0.25},
        // What is not all number is no count, never the number it begins with.
        {linea("  A12 ", "  12,5,0"), LineaConteo::SinCantidad, "", 0},
        {linea("  A12 ", "   7 u"), LineaConteo::SinCantidad, "", 0},
        {linea("  A12 ", "1.234,50"), LineaConteo::SinCantidad, "", 0},
        {linea("000123", "     7  "), LineaConteo::Valida, "000123", 7},
        {linea("000123", "1 2 3"), LineaConteo::Valida, "000123", 123},
        {linea("000123", "        "), LineaConteo::SinCantidad, "", 0},
        {linea("000123", "abc"), LineaConteo::SinCantidad, "", 0},
        {linea("      ", "       5"), LineaConteo::SinCodigo, "", 0},
        // Val's exponent: read, unless the number overflows what a sheet holds.
        {linea("000123", "1E3"), LineaConteo::Valida, "000123", 1000},
        {linea("000123", "1E999"), LineaConteo::FueraDeRango, "", 0},
        {linea("000123", "-1E14"), LineaConteo::FueraDeRango, "", 0},
        {QStringLiteral("   "), LineaConteo::Vacia, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea.toStdString());
        const LineaConteo l = exchange::separaSos(c.linea);
        EXPECT_EQ(l.estado, c.estado);
        // For a refused line only the state counts; converting its quantity below could fail, as
        // the text need not be a number.
        if (c.estado != LineaConteo::Valida)
            continue;
        EXPECT_EQ(l.codigo.toStdString(), c.codigo);
        const double v = vexalon2::Utiles().TextoANumero(l.cantidad).toDouble();
        // The sign is applied to the number here, so it must be in one place only: if "-12,50"
        // came back as negative and with the "-" still in its text, the result would be 12.5 and
        // the row would fail. An exact comparison is enough because values such as 12.5 and 0.25
        // have an exact binary form.
        EXPECT_EQ(l.positiva() ? v : -v, c.cantidad);
    }
}

// The setting is the label of a format, compared without regard to case or outer blanks. An empty
// or unknown text is no error: it falls back to code, description and quantity separated by tabs.
// The format for weighed products has no separator, as its line is the code alone.
TEST(LectorGeneral, FormatoDesdeElAjuste) {
    using exchange::Disposicion;
    struct Caso {
        QString texto;
        Disposicion d;
        QString sep;
    };
    const Caso casos[] = {
        {QString(), Disposicion::CDC, QStringLiteral("\t")},
        {QStringLiteral("cualquier cosa"), Disposicion::CDC, QStringLiteral("\t")},
        {QStringLiteral("Codigo,Descripcion,Cantidad (Sep: ,) coma"), Disposicion::CDC, QStringLiteral(",")},
        {QStringLiteral("  CODIGO,CANTIDAD             (SEP: TAB)  "), Disposicion::CC, QStringLiteral("\t")},
        {QStringLiteral("Codigo,Cantidad             (Sep: ,) coma"), Disposicion::CC, QStringLiteral(",")},
        {QStringLiteral("Codigo,Cantidad             (Sep: +) Simbolo mas"), Disposicion::CC, QStringLiteral("+")},
        {QStringLiteral("Codigo (Solo para productos Pesables)"), Disposicion::C, QString()},
        {QStringLiteral("Cantidad; Codigo; Descripcion; otro (sep ;)"), Disposicion::CCD, QStringLiteral(";")},
    };
    for (const auto& c : casos) {
        const auto f = exchange::formatoImportacion(c.texto);
        EXPECT_EQ(f.disposicion, c.d) << c.texto.toStdString();
        EXPECT_EQ(f.separador, c.sep) << c.texto.toStdString();
    }
    // After a fallback the format carries the label of the default, not the text that was not
    // recognised, so whoever shows it names the format really in use.
    EXPECT_EQ(exchange::formatoImportacion(QStringLiteral(" x ")).texto,
              QStringLiteral("Codigo,Descripcion,Cantidad (Sep: TAB)"));
}

// The formats are built from their labels through formatoImportacion, so these rows also depend on
// the labels being recognised: a misspelt one would turn silently into the tab default and its
// rows would be read with another layout.
TEST(LectorGeneral, LineasPorDisposicion) {
    const auto cdc = exchange::formatoImportacion(QString());
    const auto ccd = exchange::formatoImportacion(QStringLiteral("Cantidad; Codigo; Descripcion; otro (sep ;)"));
    const auto ccMas = exchange::formatoImportacion(QStringLiteral("Codigo,Cantidad             (Sep: +) Simbolo mas"));
    const auto ccTab = exchange::formatoImportacion(QStringLiteral("Codigo,Cantidad             (Sep: TAB)"));
    const auto c = exchange::formatoImportacion(QStringLiteral("Codigo (Solo para productos Pesables)"));
    const auto ccComa = exchange::formatoImportacion(QStringLiteral("Codigo,Cantidad             (Sep: ,) coma"));
    const auto cdcComa = exchange::formatoImportacion(QStringLiteral("Codigo,Descripcion,Cantidad (Sep: ,) coma"));
    // Pairs a line with the format that reads it, as the same text gives different results:
    // "7790000000001,12,5" is refused when the separator is a comma, while with tabs a third field
    // is simply not read.
    struct Caso {
        exchange::FormatoImportacion f;
        CasoLinea linea;
    };
    // This reader strips the quotes around a code and the blanks around a quantity. When the
    // separator is missing it cuts at the first "," or "+", whichever comes first:
    // "2,5+1234567890123" gives quantity 2 and code "5+1234567890123", unlike the Unitech basic
    // reader, which gives 2,5 for a line of that shape.
    const Caso casos[] = {
        {cdc, {"1234567890123\tLECHE\t6", LineaConteo::Valida, "1234567890123", "+", "6"}},
        {cdc, {"'1234567890123'\tLECHE\t 6 ", LineaConteo::Valida, "1234567890123", "+", "6"}},
        {cdc, {"1234567890123\tLECHE", LineaConteo::SinCantidad, "", "", ""}},
        {cdc, {"\tLECHE\t6", LineaConteo::SinCodigo, "", "", ""}},
        {ccd, {"6;1234567890123;LECHE;X", LineaConteo::Valida, "1234567890123", "+", "6"}},
        {ccMas, {"1234567890123+6", LineaConteo::Valida, "1234567890123", "+", "6"}},
        // No separator: quantity "+" code, a "," counting as "+".
        {ccTab, {"6,1234567890123", LineaConteo::Valida, "1234567890123", "+", "6"}},
        {ccTab, {"2,5+1234567890123", LineaConteo::Valida, "5+1234567890123", "+", "2"}},
        {ccTab, {"1234567890123", LineaConteo::SinSeparador, "", "", ""}},
        {ccTab, {"", LineaConteo::Vacia, "", "", ""}},
        {c, {"2123450012345", LineaConteo::SoloCodigo, "2123450012345", "+", ""}},
        // Separated by commas, a field past the layout's may be a count's
        // decimals: the line is kept out, not cut. A blank one cuts nothing.
        {ccComa, {"7790000000001,12,5", LineaConteo::CamposDeMas, "", "", ""}},
        {cdcComa, {"7790000000001,CAJA X 12,5,6", LineaConteo::CamposDeMas, "", "", ""}},
        {ccComa, {"7790000000001,12", LineaConteo::Valida, "7790000000001", "+", "12"}},
        {ccComa, {"7790000000001,12, ", LineaConteo::Valida, "7790000000001", "+", "12"}},
        {cdcComa, {"7790000000001,LECHE,6", LineaConteo::Valida, "7790000000001", "+", "6"}},
        // A tab is no decimal mark: the fields past the layout's are not read.
        {ccTab, {"7790000000001\t12\t5", LineaConteo::Valida, "7790000000001", "+", "12"}},
    };
    for (const auto& k : casos)
        comparaLinea(exchange::separaGeneral(QString::fromUtf8(k.linea.linea), k.f), k.linea);
}

// Fills a code with zeros up to 14 characters: 1234567 gets seven of them. With the second
// argument true the 13-character code 2123450012345 is left as it is, with false it gets its zero.
// A blank inside the code becomes a zero, so "12 34" counts as 12034, and a code already longer
// than 14 is returned whole, never cut.
TEST(LectorGeneral, SegundaBusquedaRellenaA14) {
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("1234567"), true), QStringLiteral("00000001234567"));
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("123456789012"), true), QStringLiteral("00123456789012"));
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("2123450012345"), true), QStringLiteral("2123450012345"));
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("2123450012345"), false), QStringLiteral("02123450012345"));
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("12 34"), false), QStringLiteral("00000000012034"));
    EXPECT_EQ(exchange::codigoRelleno14(QStringLiteral("123456789012345"), false), QStringLiteral("123456789012345"));
}

// Accepts outer blanks, one sign and one decimal mark, either "." or ",", which may come first as
// in ",5". At least one digit is required, so "," alone is refused.
TEST(LectorCantidad, NumerosAceptados) {
    for (const char* si : {"6", " 6 ", "0000012,500", "2.5", "-3", "+4", ",5"})
        EXPECT_TRUE(exchange::esCantidad(QString::fromUtf8(si))) << si;
    // "1 2" is refused here although separaSos reads "1 2 3" as 123: the two readers have
    // different rules for inner blanks, and one cannot replace the other.
    for (const char* no : {"", " ", ",", "abc", "1,2,3", "1 2", "5x"})
        EXPECT_FALSE(exchange::esCantidad(QString::fromUtf8(no))) << no;
}

// What no sheet can hold is a line listed, never a value that raises later.
// A code longer than any article's is no such line: it names no article.
TEST(LectorLimites, CodigosLargosCantidadesFueraDeRangoYControles) {
    const auto cdc = exchange::formatoImportacion(QString());
    const auto c = exchange::formatoImportacion(QStringLiteral("Codigo (Solo para productos Pesables)"));
    // Lengths on both sides of 25 characters. Both must give a valid line, so that a code that is
    // too long is reported later as an unknown article and not as a malformed line.
    const QString codigo25(25, QLatin1Char('7')), codigo26(26, QLatin1Char('7'));
    // Built from a QChar and joined to the lines as a QString, because a plain C string would end
    // at this character and the reader would be handed a shorter line.
    const QString nul(QChar(0));
    struct Caso {
        LineaConteo l;
        LineaConteo::Estado estado;
        double cantidad;   // for valid lines
    };
    // The whole digits decide the range, not the length of the text: 22 characters of leading
    // zeros and a 3 are valid, and so is "1," followed by 900 nines, while a 1 with fifteen zeros
    // is refused. The order of the rows matters, since two of them are picked by index after the
    // loop; a row added before them shifts those indexes.
    const Caso casos[] = {
        {exchange::separaUnitechBasico(QStringLiteral("5,1000000000000000")), LineaConteo::FueraDeRango, 0},
        {exchange::separaUnitechBasico(QStringLiteral("1000000000000000+779")), LineaConteo::FueraDeRango, 0},
        {exchange::separaUnitechBasico(QStringLiteral("5,") + QString(2000, QLatin1Char('9'))), LineaConteo::FueraDeRango,
         0},
        {exchange::separaUnitechBasico(QStringLiteral("99999999999999,9999+779")), LineaConteo::Valida, 99999999999999.9999},
        {exchange::separaUnitechBasico(QStringLiteral("0000000000000000000003+779")), LineaConteo::Valida, 3},
        {exchange::separaUnitechBasico(QStringLiteral("5+") + codigo25), LineaConteo::Valida, 5},
        {exchange::separaUnitechBasico(QStringLiteral("5+") + codigo26), LineaConteo::Valida, 5},
        {exchange::separaUnitechBasico(QStringLiteral("5+77") + nul + QStringLiteral("91")), LineaConteo::CodigoNoValido, 0},
        {exchange::separaGeneral(QStringLiteral("779\tLECHE\t1000000000000000"), cdc), LineaConteo::FueraDeRango, 0},
        {exchange::separaGeneral(QStringLiteral("779\tLECHE\t1,") + QString(900, QLatin1Char('9')), cdc),
         LineaConteo::Valida, 2},
        {exchange::separaGeneral(codigo26 + QStringLiteral("\tLECHE\t1"), cdc), LineaConteo::Valida, 1},
        {exchange::separaGeneral(codigo26, c), LineaConteo::SoloCodigo, 0},
        {exchange::separaGeneral(QStringLiteral("21234") + nul + QStringLiteral("0012345"), c),
         LineaConteo::CodigoNoValido, 0},
        {exchange::separaSymbol(QStringLiteral("001234") + nul + QStringLiteral("6789012+ 000001250000")),
         LineaConteo::CodigoNoValido, 0},
        {exchange::separaPSion(QStringLiteral(" 7791") + nul + QStringLiteral("3456789  0000000012")),
         LineaConteo::CodigoNoValido, 0},
        {exchange::separaUnitech(QStringLiteral("7791") + nul + QStringLiteral("34567898 +00000012500")),
         LineaConteo::CodigoNoValido, 0},
    };
    for (const Caso& k : casos) {
        // The trace is cut to 30 characters because one of the quantities has 2000 digits.
        SCOPED_TRACE(k.l.codigo.left(30).toStdString() + " / " + k.l.cantidad.left(30).toStdString());
        EXPECT_EQ(k.l.estado, k.estado);
        if (k.estado == LineaConteo::Valida) {
            // A double cannot hold 99999999999999.9999 and rounds it to 100000000000000; likewise
            // 1 and 900 nines after the comma becomes 2. The comparison therefore allows the last
            // few binary places.
            EXPECT_DOUBLE_EQ(exchange::numeroDeCantidad(k.l.cantidad), k.cantidad);
        } else if (k.estado != LineaConteo::SoloCodigo) {
            // Each refused line must come with a reason, otherwise the user would get a list of
            // line numbers with nothing said about them. SoloCodigo is left out because it is an
            // accepted line that has no quantity.
            EXPECT_FALSE(exchange::motivoLinea(k.l).isEmpty());
        }
    }
    // The report shows a short text, control characters as "?".
    EXPECT_EQ(exchange::motivoLinea(casos[2].l), QStringLiteral("cantidad fuera de rango \"99999999999999999999...\""));
    EXPECT_EQ(exchange::motivoLinea(casos[7].l), QStringLiteral("código con caracteres de control \"77?91\""));
}

// A refused line is named with its quantity field as it stands in the line,
// not as the layout rebuilt it for reading.
TEST(LectorLimites, UnaLineaRechazadaSeCitaComoEsta) {
    // "1E999" shows the difference between layouts: Symbol and Unitech take digits only and call
    // it not numeric, while s.o.s reads exponents and calls it out of range. The Symbol row with
    // "00000125x000" is quoted with its twelve characters, although the last two columns take no
    // part in the quantity.
    const struct {
        LineaConteo l;
        const char* motivo;
    } casos[] = {
        {exchange::separaSymbol(QStringLiteral("00123456789012+ 1E999")), "cantidad no numérica \"1E999\""},
        {exchange::separaSymbol(QStringLiteral("00123456789012+ 00000125x000")), "cantidad no numérica \"00000125x000\""},
        {exchange::separaUnitech(QStringLiteral("7791234567898 +1E999")), "cantidad no numérica \"1E999\""},
        {exchange::separaUnitech(QStringLiteral("7791234567898 +0000 012500")), "cantidad no numérica \"0000 012500\""},
        {exchange::separaSos(QStringLiteral(" A1") + QString(39, QLatin1Char(' ')) + QStringLiteral("   1E999")),
         "cantidad fuera de rango \"1E999\""},
        {exchange::separaSos(QStringLiteral(" A1") + QString(39, QLatin1Char(' ')) + QStringLiteral(" - x 3")),
         "cantidad no numérica \"- x 3\""},
        {exchange::separaUnitech(QStringLiteral("7791234567898  00000012500")), "sin signo (se espera + o -)"},
        {exchange::separaSymbol(QStringLiteral("00123456789012* 000001250000")), "signo \"*\" no válido (se espera + o -)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(exchange::motivoLinea(c.l), QString::fromUtf8(c.motivo));
    // The Unitech code is read zero-filled to 13 and named as it came.
    const LineaConteo u = exchange::separaUnitech(QStringLiteral("99999999      +00000001000"));
    // Eight digits get five zeros in front to reach 13. The field leido keeps the code as the file
    // has it, so that a message can show what the user will find there.
    EXPECT_EQ(u.codigo, QStringLiteral("0000099999999"));
    EXPECT_EQ(u.leido, QStringLiteral("99999999"));
    // The field leido stays empty when the filling changed nothing, so a caller has to fall back
    // to codigo in that case.
    EXPECT_TRUE(exchange::separaUnitech(QStringLiteral("7791234567898 +00000001000")).leido.isEmpty());
}

// Lines as the import reads them from a file: ends, encodings and lengths.
TEST(LectorLineas, FinesCodificacionYLineasLargas) {
    // Runs the bytes through the reader until siguiente returns false and collects each line with
    // its mark for being too long. The data is set before the buffer is opened, since QBuffer does
    // not accept new data while open. The variable larga is not reset between calls, so the reader
    // itself has to clear it after a long line.
    auto lee = [](const QByteArray& bytes) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        exchange::LectorLineasConteo lector(b);
        std::vector<std::pair<QString, bool>> r;
        QString linea;
        bool larga = false;
        while (lector.siguiente(linea, larga))
            r.emplace_back(linea, larga);
        return r;
    };
    using V = std::vector<std::pair<QString, bool>>;
    const auto l = [](const QString& s) { return std::pair<QString, bool>(s, false); };
    // A line over the limit is reported once, with the mark and an empty text, so none of its
    // content can be taken for a record.
    const std::pair<QString, bool> larga(QString(), true);
    // CR LF, a lone CR and a lone LF each end a line, and the last line needs no end at all.
    EXPECT_EQ(lee(QByteArray("a\r\nb\rc\nd")), (V{l("a"), l("b"), l("c"), l("d")}));
    // An end of line closes a line but does not open another: two ends give "a" and one blank
    // line, not a third. Blank lines are delivered too, which keeps the line numbers right.
    EXPECT_EQ(lee(QByteArray("a\r\n\r\n")), (V{l("a"), l("")}));
    EXPECT_EQ(lee(QByteArray()), V{});
    // Windows-1252, unless the file carries the UTF-8 mark, which is no part of the line.
    EXPECT_EQ(lee(QByteArray("\xF1\r\n")), (V{l(QStringLiteral("ñ"))}));
    // The literal is split after the mark because a hexadecimal escape in C++ takes every hex
    // digit that follows, and the 5 would become part of it.
    EXPECT_EQ(lee(QByteArray("\xEF\xBB\xBF" "5+779\xC3\xB1\r\nx")), (V{l(QStringLiteral("5+779ñ")), l("x")}));
    // Two of the three bytes of the mark are not a mark: they must come back as ordinary text and
    // not be lost while the reader waits for the third.
    EXPECT_EQ(lee(QByteArray("\xEF\xBB")), (V{l(QStringLiteral("ï»"))}));
    // The longest line read whole, one more byte a long line; a long line
    // over many reads of the device is skipped to its end.
    const QByteArray maxima(exchange::kLargoMaximoLinea, 'x');
    EXPECT_EQ(lee(maxima + "\r\n" + maxima + "y\r\nz"), (V{l(QString::fromLatin1(maxima)), larga, l("z")}));
    // The second long line ends with the file and not with a line end; it must be reported as
    // well.
    EXPECT_EQ(lee("a\n" + QByteArray(300000, '9') + "\r\nz\n" + QByteArray(300000, '9')), (V{l("a"), larga, l("z"), larga}));
    // A CR LF split between two reads of the device ends one line.
    QByteArray partido;
    // Places the CR as the last byte of a block of 65536. The loop stops at 65 lines of 1002
    // bytes, 65130 in all; 405 letters then fill up to 65535, the CR is byte 65536 and the LF
    // opens the next block. The case depends on that block size: with another one the pair would
    // no longer be split.
    while (partido.size() + 1002 < (1 << 16))
        partido += QByteArray(1000, 'a') + "\r\n";
    const qsizetype resto = (1 << 16) - 1 - partido.size();
    partido += QByteArray(resto, 'b') + "\r\nz";
    const V leidas = lee(partido);
    // Taking the split pair for two ends would add a blank line and change this number. The check
    // is an ASSERT because the next one indexes from the end of the vector.
    ASSERT_EQ(leidas.size(), size_t(partido.count('\n') + 1));
    EXPECT_EQ(leidas[leidas.size() - 2], l(QString(resto, QLatin1Char('b'))));
    EXPECT_EQ(leidas.back(), l("z"));
}

// The line a fuzzer found: s.o.s columns holding an exponent that overflows.
TEST(LectorLimites, LineaHallada) {
    const QByteArray bytes = QByteArray::fromHex(
        "31723334353637383930313233094c4543483637383927313233483b4c274543453b39273132333b3132374536373839273132332b3132"
        "33340d0a");
    // The last two bytes are the line end, which a reader of single lines never receives.
    const QString linea = QString::fromLatin1(bytes.left(bytes.size() - 2));
    LineaConteo l;
    EXPECT_NO_THROW(l = exchange::separaSos(linea));
    EXPECT_EQ(l.estado, LineaConteo::SinCantidad);   // "7E6789'1": not all number
    // The same line goes through every format offered to the user; here only the absence of an
    // exception matters, not the result.
    for (const QString& e : exchange::etiquetasFormatoImportacion())
        EXPECT_NO_THROW(exchange::separaGeneral(linea, exchange::formatoImportacion(e)));
}

// The plain-line reading of the Unitech basic files gives what the general
// reading gives, and leaves to it every line it does not read in full.
TEST(UnitechBasicoSimple, LeeComoLaLecturaGeneralOLaDeja) {
    // Returns whether the short reader took the line. When it did, its code and number must equal
    // those of the general reader; when it did not, nothing is compared, as the general reader
    // will handle it. The table below therefore states which lines must be taken.
    const auto comoGeneral = [](const QString& linea) {
        SCOPED_TRACE(linea.toStdString());
        QStringView codigo;
        // The short reader accepts no sign, so -1 can never be its result: if it reported success
        // without setting the quantity, the comparison would fail.
        double cantidad = -1;
        if (!exchange::separaUnitechBasicoSimple(linea, codigo, cantidad))
            return false;
        const LineaConteo l = exchange::separaUnitechBasico(linea);
        EXPECT_EQ(l.estado, LineaConteo::Valida);
        EXPECT_TRUE(l.positiva());
        EXPECT_EQ(codigo.toString(), l.codigo);
        EXPECT_EQ(cantidad, exchange::numeroDeCantidad(l.cantidad));
        return true;
    };
    struct Caso {
        const char* linea;
        bool simple;
    };
    // A line is taken when it has one to nine digits, a "+" and a code of 1 to 25 ASCII letters or
    // digits, with nothing else. Lines valid for the general reader, such as "3,5+779" or "
    // 3+779", are declined too: declining costs only time, whereas a wrong reading would change a
    // count.
    const Caso casos[] = {
        {"3+7790000012345", true},
        {"007+abcXYZ09", true},
        {"0+A", true},
        {"999999999+7790000012345", true},
        {"1+1234567890123456789012345", true},    // 25 characters
        {"1+12345678901234567890123456", false},  // 26: too long a code
        {"1234567890+779", false},                // ten digits
        {"+779", false},
        {"3+", false},
        {"3", false},
        {"", false},
        {" 3+779", false},
        {"3+779 ", false},
        {"3+ 779", false},
        {"3 +779", false},
        {"-3+779", false},
        {"3.5+779", false},
        {"3,5+779", false},
        {"3+77-9", false},
        {"3+77+9", false},
        {"779,3", false},
        {"3+77\t9", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(comoGeneral(QString::fromUtf8(c.linea)), c.simple) << c.linea;
    // Non-ASCII letters and digits, and control characters, are the general
    // reading's.
    for (const QString& linea : {QStringLiteral("3+\u00C1BC"), QStringLiteral("3+\u0661\u0662"), QStringLiteral("3+AB") + QChar(0)})
        EXPECT_FALSE(comoGeneral(linea));
    // Lines made at random of the characters that matter.
    const QString letras = QStringLiteral("0123456789+,. -aZ\t");
    // A fixed seed makes the lines the same in each run, so a failure can be repeated.
    quint32 x = 12345;
    int simples = 0;
    for (int n = 0; n < 20000; ++n) {
        QString linea;
        x = x * 1103515245u + 12345u;
        // The length goes from 0 to 11. The upper bits are used because the low bits of this kind
        // of generator repeat after a short cycle.
        const int largo = int((x >> 16) % 12);
        for (int i = 0; i < largo; ++i) {
            x = x * 1103515245u + 12345u;
            linea += letras[int((x >> 16) % quint32(letras.size()))];
        }
        simples += comoGeneral(linea) ? 1 : 0;
    }
    // The lines that are declined check nothing, so the loop could pass without comparing a single
    // one. This makes sure that enough of them were really read both ways.
    EXPECT_GT(simples, 50);
}

} // namespace
