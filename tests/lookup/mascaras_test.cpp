/*
 * Checks the file of lookup masks, a sequence of fixed-width records of 1202 bytes.
 * grabaMascarasDefaultEn appends eleven default records after the whole records already there, and
 * codificaMascara turns one mask into its bytes. The tests write and read raw bytes in a temporary
 * folder and compare them with records assembled here by hand, so an error in the encoder cannot
 * hide in the expected value. Failures have to raise before the file changes.
 */
#include "lookup/mascaras.h"

#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so its absence shows up as a failed comparison.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void escribir(const QString& ruta, const QByteArray& bytes) {
    // WriteOnly truncates, so this replaces the whole content. A failed ASSERT returns from this
    // helper only, and the calling test goes on.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One record as the file holds it, written out field by field.
QByteArray registro(const char* nombre, const char* tabla, const char* campos) {
    const auto campo = [](const char* texto, int ancho) {
        // The text must not be longer than its field, since the padding is the difference between
        // the two.
        QByteArray b(texto);
        return b + QByteArray(ancho - b.size(), ' ');
    };
    // 100 + 100 + 500 + 500 bytes and the two of the line end make 1202. The last 500 are the
    // filter, blank in these records.
    return campo(nombre, 100) + campo(tabla, 100) + campo(campos, 500) + QByteArray(500, ' ') + "\r\n";
}

// The eleven default records, byte for byte.
QByteArray defaults() {
    return registro("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
           registro("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
           registro("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|") +
           registro("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|") +
           registro("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|") +
           registro("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
           registro("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|") +
           registro("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|") +
           registro("TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|") +
           registro("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|") +
           registro("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|");
}

TEST(MascarasDefault, NewFileHoldsElevenRecordsByteForByte) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.kvx"));
    lookup::grabaMascarasDefaultEn(ruta);
    const QByteArray contenido = leer(ruta);
    // The size is checked first, so a wrong count or width fails without printing two long byte
    // arrays.
    ASSERT_EQ(contenido.size(), 11 * 1202);
    EXPECT_EQ(contenido, defaults());
}

TEST(MascarasDefault, ExistingFileGrowsAfterItsWholeRecords) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.kvx"));
    const QByteArray propio = registro("MIA", "V_MIA", "|A|B|");

    // A site's own record is kept and found first; the defaults follow it.
    escribir(ruta, propio);
    lookup::grabaMascarasDefaultEn(ruta);
    EXPECT_EQ(leer(ruta), propio + defaults());

    // An incomplete last record is overwritten by the first new one.
    escribir(ruta, propio + QByteArray(500, 'x'));
    // The file holds 1202 + 500 bytes, which is one whole record. Writing starts at offset 1202,
    // and the stray 500 bytes disappear under the first default.
    lookup::grabaMascarasDefaultEn(ruta);
    EXPECT_EQ(leer(ruta), propio + defaults());
}

TEST(MascarasDefault, FileNamedInAnotherCaseIsTheOneWritten) {
    QTemporaryDir dir;
    const QString mayusculas = dir.filePath(QStringLiteral("CONSULTAS.KVX"));
    const QByteArray propio = registro("TROPA", "v_mv_tropa", "|FechaDte|Dte|");
    escribir(mayusculas, propio);

    // The path is asked for in lower case and the name found on disk comes back, which matters
    // where the file system tells the two apart.
    EXPECT_EQ(lookup::rutaExistente(dir.filePath(QStringLiteral("consultas.kvx"))), mayusculas);
    lookup::grabaMascarasDefaultEn(dir.filePath(QStringLiteral("consultas.kvx")));
    EXPECT_EQ(leer(mayusculas), propio + defaults());
    // A second file in lower case would split the masks between two places, so exactly one may
    // exist.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CONSULTAS.KVX")});
}

TEST(MascarasDefault, FailuresRaiseAndLeaveTheFileAsItWas) {
    QTemporaryDir dir;

    // No such folder: error 76 and nothing created.
    const QString sinCarpeta = dir.filePath(QStringLiteral("falta/consultas.kvx"));
    try {
        lookup::grabaMascarasDefaultEn(sinCarpeta);
        FAIL() << "no falló";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::PathNotFound);
    }
    // The failed attempt must not leave an empty file or a new folder behind.
    EXPECT_FALSE(QFile::exists(sinCarpeta));

    // Record numbers are 16-bit: eleven more would pass 32767; nothing is appended.
    const QString lleno = dir.filePath(QStringLiteral("lleno.kvx"));
    {
        // The block closes the file before the function under test opens it.
        QFile f(lleno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize gives the file the length of 32760 records without writing them. Eleven more
        // would reach 32771.
        ASSERT_TRUE(f.resize(qint64(32760) * 1202));
    }
    try {
        lookup::grabaMascarasDefaultEn(lleno);
        FAIL() << "no falló";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::Overflow);
    }
    // Seven records would still fit below the limit, but they are not written either: it is eleven
    // or none.
    EXPECT_EQ(QFileInfo(lleno).size(), qint64(32760) * 1202);
}

TEST(MascaraConsulta, FieldsAreWindows1252CutAtTheirWidth) {
    // The second field is given 120 characters, so the last 20 have to be cut to keep the third at
    // its offset.
    const QByteArray b = lookup::codificaMascara(
        {QStringLiteral("Año"), QString(120, QLatin1Char('T')), QStringLiteral("|Descripción|"), QStringLiteral("X=1")});
    ASSERT_EQ(b.size(), 1202);
    // Each accented letter takes a single byte in Windows-1252. In UTF-8 it would take two and
    // change the padding of its field.
    EXPECT_EQ(b.mid(0, 4), QByteArray("A\xF1o "));
    EXPECT_EQ(b.mid(100, 100), QByteArray(100, 'T'));
    EXPECT_EQ(b.mid(200, 14), QByteArray("|Descripci\xF3n| "));
    // The filter starts at 100 + 100 + 500 = 700.
    EXPECT_EQ(b.mid(700, 4), QByteArray("X=1 "));
    EXPECT_EQ(b.right(2), QByteArray("\r\n"));
}

} // namespace
