// A collector load file written where the disk is full: the export says it
// could not write it, and the file the clerk chose keeps what it held.
#include "exchange/exportacion.h"
#include "intercambio_fixture.h"

#include "support/disco_chico.h"
#include "support/helpers.h"

namespace {

using exchange::Colector;
using exchange::InformeExportacion;

// Adds nothing to the fixture; it gives these tests a suite name of their own to instantiate on
// the engines.
class ExportaDiscoLleno : public intercambiotest::EnMotoresIntercambio {};

TEST_P(ExportaDiscoLleno, UnArchivoQueNoCabeLoDiceYDejaElAnterior) {
    if (!listo())
        return;
    testsupport::DiscoChico disco(64);
    // A machine where the small disk cannot be mounted skips the test with the reason, instead of
    // failing it.
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    for (int i = 0; i < 3; ++i)
        articulo(QStringLiteral("A%1").arg(i), QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')), QString(),
                 QStringLiteral("ARTICULO DE PRUEBA %1").arg(i), QStringLiteral("10.5"));
    const QString destino = disco.ruta(QStringLiteral("QV_Symbol.txt"));
    const QByteArray anterior("00779000000000ARROZ              00001050\r\n");
    testsupport::escribeArchivo(destino, anterior);
    // The disk is filled after the earlier file is written, since afterwards there would be no
    // room for it either.
    disco.llena();
    ui_->answerFile(destino).answer(ui::OK);

    const InformeExportacion inf = exchange::ExportaColector(Colector::Symbol, {QStringLiteral("Costo"), QString(),
                                                                                QStringLiteral("ana"), QStringLiteral("PC1")});

    EXPECT_EQ(inf.resultado, InformeExportacion::Error);
    EXPECT_EQ(testsupport::leeArchivo(destino), anterior);
    // The chosen file is the single one left on the disk, so the failed export leaves no partial
    // or temporary file beside it.
    EXPECT_EQ(disco.archivos(), QStringList{QStringLiteral("QV_Symbol.txt")});
    const auto msgs = ui_->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, QStringLiteral("No se pudo escribir el archivo ") + destino);
    EXPECT_EQ(msgs[0].icon, ui::Icon::Critical);
}

SETTINGS_ON_ENGINES(ExportaDiscoLleno);

} // namespace
