/*
 * Runs VisorConsulta::MuestraConsulta with a scripted user interface and a fake query runner. The
 * runner records the SQL and connection string and answers with a prepared result, which ends up
 * either in a modal window or in a core::VbError. Both helpers are built before the call and are
 * not passed to it. What the window shows is collected while it is open and checked after the call
 * returns.
 */
#include "platform/companion/consultas.h"
#include "platform/companion/ventanas.h"
#include "platform/companion/visorconsulta.h"
#include "platform/core/vberror.h"

#include "runner_falso.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

using namespace vexalon2;

namespace {

using companiontest::RunnerFalso;

// The second row sets nulls beside a real zero: a null must show as an empty cell, the zero as
// "0".
ResultadoConsulta filasDeHoja() {
    ResultadoConsulta r;
    r.columnas = {QStringLiteral("IdArticulo"), QStringLiteral("Descripción"), QStringLiteral("Stock"),
                  QStringLiteral("Conteo1")};
    r.filas.push_back({QStringLiteral("1001"), QStringLiteral("Yerba 1 kg"), 12.5, 10});
    r.filas.push_back({QStringLiteral("1002"), QVariant(), QVariant(), 0});
    return r;
}

TEST(VisorConsulta, ShowsTheQueryRowsUnderTheTitle) {
    testsupport::ScriptedUi ui;
    RunnerFalso runner;
    runner.respuesta = filasDeHoja();
    QString titulo;
    std::vector<QStringList> celdas;
    QVariant alineacionStock, alineacionDescripcion;
    QStringList encabezados;
    // Runs while the modal window is open, so it copies what it sees into the locals above instead
    // of keeping pointers to the window or its model.
    ui->answerModal(QStringLiteral("frmVisorConsulta"), [&](ui::ModalWindow& w) {
        // A cast to a reference throws std::bad_cast if another type of window is shown under this
        // name.
        auto& v = dynamic_cast<VentanaConsulta&>(w);
        titulo = v.titulo();
        const ModeloConsulta& m = v.modelo();
        for (int c = 0; c < m.columnCount(); ++c)
            encabezados << m.headerData(c, Qt::Horizontal).toString();
        for (int f = 0; f < m.rowCount(); ++f) {
            QStringList fila;
            for (int c = 0; c < m.columnCount(); ++c)
                fila << m.data(m.index(f, c)).toString();
            celdas.push_back(fila);
        }
        alineacionStock = m.data(m.index(0, 2), Qt::TextAlignmentRole);
        alineacionDescripcion = m.data(m.index(0, 1), Qt::TextAlignmentRole);
        return 0;
    });
    VisorConsulta().MuestraConsulta(QStringLiteral("SELECT … WHERE IDINVENTARIO = '             42'"),
                                    QStringLiteral("Provider=SQLOLEDB;Server=SRV;Pwd=x"),
                                    QStringLiteral("Reporte Planilla de Inventario"));
    EXPECT_EQ(runner.sql, QStringLiteral("SELECT … WHERE IDINVENTARIO = '             42'"));
    EXPECT_EQ(runner.conexion, QStringLiteral("Provider=SQLOLEDB;Server=SRV;Pwd=x"));
    EXPECT_EQ(titulo, QStringLiteral("Reporte Planilla de Inventario"));
    EXPECT_EQ(encabezados, (QStringList{QStringLiteral("IdArticulo"), QStringLiteral("Descripción"),
                                        QStringLiteral("Stock"), QStringLiteral("Conteo1")}));
    // Stops the test on a wrong row count, because the next checks index both rows.
    ASSERT_EQ(celdas.size(), 2u);
    EXPECT_EQ(celdas[0], (QStringList{QStringLiteral("1001"), QStringLiteral("Yerba 1 kg"), QStringLiteral("12,5"),
                                      QStringLiteral("10")}));
    EXPECT_EQ(celdas[1], (QStringList{QStringLiteral("1002"), QString(), QString(), QStringLiteral("0")}));
    // The mask drops any vertical flag, leaving only the horizontal side to compare.
    EXPECT_EQ(alineacionStock.toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(alineacionDescripcion.toInt() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(VisorConsulta, AFailedQueryRaisesWithoutAWindowAndHidesThePassword) {
    testsupport::ScriptedUi ui;
    RunnerFalso runner;
    // A failed query reports its error inside the result, and that number must reach the caller
    // unchanged. The password is in the error text as well as in the connection string, so passing
    // the text on as it came would show it.
    runner.respuesta.numeroError = 208;
    runner.respuesta.descripcionError = QStringLiteral("Login failed (Pwd=s3creta) for NOTABLE");
    try {
        VisorConsulta().MuestraConsulta(QStringLiteral("SELECT * FROM NOTABLE"), QStringLiteral("Server=SRV;Pwd=s3creta"),
                                        QStringLiteral("t"));
        FAIL() << "sin error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), 208);
        EXPECT_FALSE(e.description().contains(QStringLiteral("s3creta"))) << e.what();
    }
    // The error has to be noticed before a window is opened, so the list of shown windows stays
    // empty.
    EXPECT_TRUE(ui->shown().empty());
}

TEST(VisorConsulta, WithoutARunnerItSaysSo) {
    testsupport::ScriptedUi ui;
    // Clears the runner explicitly, so the outcome does not depend on which test ran before.
    setQueryRunner({});
    try {
        VisorConsulta().MuestraConsulta(QStringLiteral("SELECT 1"), QString(), QStringLiteral("t"));
        FAIL() << "sin error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), 429);
    }
}

} // namespace
