// The collectors' load-file lines, byte for byte against the layouts.
#include "exchange/formatos.h"

#include <gtest/gtest.h>

namespace {

using exchange::ArticuloCarga;
using exchange::Colector;

// A 13-digit barcode, a 14-digit box barcode and a 22-character short description: the description
// is two characters too long for the 20-character fields and fits PSion's 30, so one article shows
// both the cut and the fill. The tests change one field of it at a time.
ArticuloCarga jabon() {
    ArticuloCarga a;
    a.codigoBarra = vb::Value(QStringLiteral("1234567890128"));
    a.codigoBarraDun = vb::Value(QStringLiteral("11234567890125"));
    a.descripAbrev = vb::Value(QStringLiteral("JABON EN POLVO 800 GRS"));
    a.descripcion = vb::Value(QStringLiteral("JABON EN POLVO PARA ROPA 800 GRAMOS"));
    a.precio = vb::Currency::fromText(QStringLiteral("1234.5"));
    return a;
}

// Takes both steps of an export: lineasArticulo gives the code and line as stored, lineaArchivo
// turns each pair into the line of the file. Tests that look at the stored form call
// lineasArticulo themselves.
QStringList lineasArchivo(Colector c, const ArticuloCarga& a) {
    QStringList r;
    for (const auto& l : exchange::lineasArticulo(c, a))
        r << exchange::lineaArchivo(c, l.codigo, l.linea);
    return r;
}

TEST(FormatosCarga, EjemploDeCadaColector) {
    const ArticuloCarga a = jabon();
    // Symbol's line is 14 + 20 + 8 characters. A full barcode loses its last digit and is
    // zero-filled: 1234567890128 gives 123456789012, then 00123456789012. The price has two
    // decimals and no point, so 1234.5 is 00123450.
    EXPECT_EQ(lineasArchivo(Colector::Symbol, a),
              QStringList({"00123456789012JABON EN POLVO 800 G00123450", "01123456789012JABON EN POLVO 800 G00123450"}));
    EXPECT_EQ(lineasArchivo(Colector::PSion, a),
              QStringList({"123456789012JABON EN POLVO 800 GRS        001234.500"}));
    // Unitech's code field is 14 wide, so the 13-digit barcode gets one blank before the comma.
    // The expected lines are in text order of their codes, which puts the box barcode 112... ahead
    // of 123...
    EXPECT_EQ(lineasArchivo(Colector::Unitech, a),
              QStringList({"11234567890125,JABON EN POLVO 800 G,01234.50", "1234567890128 ,JABON EN POLVO 800 G,01234.50"}));
    EXPECT_EQ(lineasArchivo(Colector::UnitechBasico, a),
              QStringList({"11234567890125,JABON EN POLVO 800 G", "1234567890128,JABON EN POLVO 800 G"}));
    EXPECT_EQ(lineasArchivo(Colector::General, a),
              QStringList({"11234567890125,JABON EN POLVO 800 GRS,0,0", "1234567890128,JABON EN POLVO 800 GRS,0,0"}));
    // The work table keeps the code as the sort key and the mark after it.
    const auto guardadas = exchange::lineasArticulo(Colector::General, a);
    EXPECT_EQ(guardadas[1].codigo, QStringLiteral("1234567890128"));
    EXPECT_EQ(guardadas[1].linea, QStringLiteral("1234567890128¦JABON EN POLVO 800 GRS,0,0"));
    EXPECT_EQ(exchange::lineasArticulo(Colector::Unitech, a)[1].codigo, QStringLiteral("1234567890128 "));
}

TEST(FormatosCarga, CodigosCortosConLetrasYAusentes) {
    ArticuloCarga a = jabon();
    a.codigoBarra = vb::Value(QStringLiteral("123"));
    a.codigoBarraDun = vb::Value::null();
    // A short code keeps its last digit, unlike the 13-digit barcode above: 123 is only
    // zero-filled, to 14 places for Symbol and 12 for PSion.
    EXPECT_EQ(lineasArchivo(Colector::Symbol, a).value(0).left(14), QStringLiteral("00000000000123"));
    EXPECT_EQ(lineasArchivo(Colector::PSion, a).value(0).left(12), QStringLiteral("000000000123"));
    EXPECT_EQ(lineasArchivo(Colector::Unitech, a).size(), 1);

    a.codigoBarra = vb::Value(QStringLiteral("AB-12"));
    const QString symbol = lineasArchivo(Colector::Symbol, a).value(0);
    // A code with letters is neither cut nor filled in Symbol, so the line shrinks to 5 + 20 + 8 =
    // 33 characters. Unitech still fills it with blanks to 14.
    EXPECT_EQ(symbol.size(), 33);
    EXPECT_TRUE(symbol.startsWith(QLatin1String("AB-12JABON")));
    EXPECT_TRUE(lineasArchivo(Colector::Unitech, a).value(0).startsWith(QLatin1String("AB-12         ,")));

    // An empty barcode: only the box barcode's line, and in PSion an empty code field.
    a.codigoBarra = vb::Value(QString());
    a.codigoBarraDun = vb::Value(QStringLiteral("11234567890125"));
    EXPECT_EQ(lineasArchivo(Colector::Symbol, a).size(), 1);
    EXPECT_EQ(lineasArchivo(Colector::General, a).size(), 1);
    // 30 of description and 10 of price: the empty code takes no place at all.
    EXPECT_EQ(lineasArchivo(Colector::PSion, a).value(0).size(), 40);

    // A Null PSion barcode and an over-long Unitech code are reported, not written.
    exchange::ArticuloOmitido omitido;
    a.codigoBarra = vb::Value::null();
    EXPECT_TRUE(exchange::lineasArticulo(Colector::PSion, a, &omitido).empty());
    EXPECT_EQ(omitido.motivo, QStringLiteral("sin código de barras"));
    a.codigoBarra = vb::Value(QStringLiteral("123456789012345"));
    // Fifteen digits do not fit Unitech's 14. With no box barcode either the result would be empty
    // anyway, but here the box barcode is set and the article is still left out whole.
    EXPECT_TRUE(exchange::lineasArticulo(Colector::Unitech, a, &omitido).empty());
    EXPECT_EQ(omitido.codigo, QStringLiteral("123456789012345"));
}

TEST(FormatosCarga, Descripciones) {
    ArticuloCarga a = jabon();
    a.descripAbrev = vb::Value::null();
    // A Null short description is blank in Symbol, while UnitechBasico falls back on the long one,
    // cut to 20 with its last blank kept. A description of blanks is not Null and brings no
    // fallback.
    EXPECT_EQ(lineasArchivo(Colector::Symbol, a).value(0).mid(14, 20), QString(20, QLatin1Char(' ')));
    EXPECT_EQ(lineasArchivo(Colector::UnitechBasico, a).value(1), QStringLiteral("1234567890128,JABON EN POLVO PARA "));
    a.descripAbrev = vb::Value(QStringLiteral("   "));
    EXPECT_EQ(lineasArchivo(Colector::General, a).value(1), QStringLiteral("1234567890128,   ,0,0"));
    // A description holding the separator is quoted, so devices read one field.
    a.descripAbrev = vb::Value(QStringLiteral("JABON, POLVO \"X\""));
    EXPECT_EQ(lineasArchivo(Colector::General, a).value(1),
              QStringLiteral("1234567890128,\"JABON, POLVO \"\"X\"\"\",0,0"));
    const QString unitech = lineasArchivo(Colector::Unitech, a).value(1);
    EXPECT_EQ(unitech.size(), 44);
    // The text has 16 characters; two doubled quotes and the two around it make exactly 20, so
    // quoting fills the field and the line stays at 44.
    EXPECT_EQ(unitech.mid(15, 20), QStringLiteral("\"JABON, POLVO \"\"X\"\"\""));
    // A quote without the separator (an inch mark) is the article's text: the
    // line keeps its layout.
    a.descripAbrev = vb::Value(QStringLiteral("TV 32\" LED"));
    EXPECT_EQ(lineasArchivo(Colector::Unitech, a).value(1),
              QStringLiteral("1234567890128 ,TV 32\" LED          ,01234.50"));
    EXPECT_EQ(lineasArchivo(Colector::UnitechBasico, a).value(1), QStringLiteral("1234567890128,TV 32\" LED"));
    EXPECT_EQ(lineasArchivo(Colector::General, a).value(1), QStringLiteral("1234567890128,TV 32\" LED,0,0"));
    // A comma past the written width of the fixed field is not written: nothing to quote.
    a.descripAbrev = vb::Value(QStringLiteral("CAJA \"GRANDE\" 40X40X40, REFORZADA"));
    // The comma is the 23rd character, beyond the 20 written, so the quotes inside stay single.
    EXPECT_EQ(lineasArchivo(Colector::Unitech, a).value(1).mid(15, 20), QStringLiteral("CAJA \"GRANDE\" 40X40X"));
    // A "¦" of the description itself is not taken for the mark after the code.
    a.descripAbrev = vb::Value(QStringLiteral("A¦B"));
    EXPECT_EQ(lineasArchivo(Colector::UnitechBasico, a).value(1), QStringLiteral("1234567890128,A¦B"));
}

TEST(FormatosCarga, Precios) {
    struct Caso {
        const char* precio;
        const char* symbol;
        const char* psion;
        const char* unitech;
    };
    const Caso casos[] = {
        {"0", "00000000", "000000.000", "00000.00"},
        {"1234.5", "00123450", "001234.500", "01234.50"},
        {"1234567.89", "123456789", "1234567.890", "1234567.89"},
        {"-12.5", "-00001250", "-000012.500", "-00012.50"},
        // Three decimals first (ties to even), then the mask's two.
        {"0.0045", "00000000", "000000.004", "00000.00"},
        {"0.0055", "00000001", "000000.006", "00000.01"},
        {"2.125", "00000213", "000002.125", "00002.13"},
    };
    for (const auto& c : casos) {
        const vb::Currency p = vb::Currency::fromText(QString::fromLatin1(c.precio));
        // A figure wider than its mask lengthens the field rather than losing digits, and the
        // minus sign goes in front of the full mask: -12.5 is -00001250, nine characters. For the
        // rounding, 0.0055 becomes 0.006 and then 0.01, while 2.125 has three decimals already and
        // the mask takes it up to 2.13.
        EXPECT_EQ(exchange::precioSymbol(p).toStdString(), c.symbol) << c.precio;
        EXPECT_EQ(exchange::precioPSion(p).toStdString(), c.psion) << c.precio;
        EXPECT_EQ(exchange::precioUnitech(p).toStdString(), c.unitech) << c.precio;
    }
    ArticuloCarga a = jabon();
    a.precio = vb::Currency::fromText(QStringLiteral("1234567.89"));
    // 14 + 20 + 9: the ninth price digit makes the line one longer than usual.
    EXPECT_EQ(lineasArchivo(Colector::Symbol, a).value(0).size(), 43);
}

} // namespace
