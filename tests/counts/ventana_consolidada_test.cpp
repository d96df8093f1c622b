// The count-sheet window on a sheet that another workstation merged into a
// consolidation while this window still shows it open: a new date, Delete,
// "Leer Stock" and the observations, each through the clerk's own keys and
// clicks, store nothing, tell the clerk once why, and leave the sheet shown
// read-only. Both engines; the merge is another process's.
#include "counts/papel_consolida_dia.h"
#include "counts/ventana_fixture.h"
#include "planillas_guardadas.h"
#include "support/papeles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace ventanaconsolidadatest {

using counts::col::Conteo1;

class VentanaConsolidada : public ventanatest::VentanaActiva {
protected:
    // Headers and lines of the sheets as stored, read on a connection of
    // the test's own.
    QString guardado(int n, int m) const {
        return planillatest::planillasGuardadas(bd_.texto(bd_.base),
                                                QStringLiteral(" WHERE IDINVENTARIO IN (%1, %2)").arg(n).arg(m));
    }
    // The messages told so far, the questions left out.
    std::vector<ui::Shown> avisos() {
        std::vector<ui::Shown> a;
        for (const ui::Shown& m : ui_->messages())
            if (m.icon != ui::Icon::Question)
                a.push_back(m);
        return a;
    }
};

TEST_P(VentanaConsolidada, WritesIntoASheetMergedElsewhereStoreNothingAndLeaveItReadOnly) {
    const QString fusionada = QStringLiteral("La planilla %1 fue consolidada en la planilla %2: ya no admite conteos.");
    struct Caso {
        const char* nombre;
        bool pregunta;   // the write asks first, answered Yes
        std::function<void()> manos;
        QString despues;   // what follows the reason
        QString antes;     // what comes before it
        const char* titulo;
    };
    const Caso casos[] = {
        {"a new date and Enter", false,
         [&] {
             tecleaEn("Fecha", "15/11/2026");
             tecla(Qt::Key_Return);
         },
         QStringLiteral("\r\nNo se grabó ningún cambio."), {}, "Aviso al operador..."},
        {"Delete on a line", true,
         [&] {
             clicCelda(1, counts::col::Stock);
             tecla(Qt::Key_Delete);
         },
         QStringLiteral("\r\nNo se eliminó ningún renglón."), {}, "Aviso al operador..."},
        {"a click on Leer Stock", false, [&] { QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton); },
         QStringLiteral("\nLa planilla quedó como estaba."), QStringLiteral("No se pudo leer el stock de la planilla.\n"),
         "Aviso al operador!!!"},
        {"the observations typed and left", false,
         [&] {
             tecleaEn("obs", "Revisado");
             clicCelda(1, Conteo1);
         },
         QStringLiteral("\r\nNo se grabaron las observaciones."), {}, "Aviso al operador..."},
    };
    int n = 60;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clear of the number the last merge took. Stocks no day of the
        // sample has, so that any stock read shows.
        n += 10;
        ASSERT_NO_FATAL_FAILURE(abre(n, {12345, 12345}));
        ASSERT_TRUE(w_->cmdCerrar()->isEnabled());
        ASSERT_TRUE(w_->campo(QStringLiteral("Fecha"))->isEnabled());
        QString errores;
        const QString dicho = consolidadiatest::consolidaEnOtraEstacion(bd_, QStringLiteral("01/12/2026"),
                                                                       QStringLiteral("   1"), &errores);
        const int m = dicho.section(QLatin1Char(' '), 1, 1).toInt();
        ASSERT_GT(m, n) << dicho.toStdString() << errores.toStdString();
        ASSERT_EQ(bd_.valor(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n)).toInt(), m);
        const QString antes = guardado(n, m);
        ui_->clear();

        if (c.pregunta)
            ui_->answer(ui::Yes);
        ui_->answer(ui::OK);
        c.manos();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui_->allAnswered()) << "nothing was said";
        const std::vector<ui::Shown> a = avisos();
        EXPECT_EQ(a.size(), 1u);
        if (!a.empty()) {
            EXPECT_EQ(a[0].text.toStdString(), (c.antes + fusionada.arg(n).arg(m) + c.despues).toStdString());
            EXPECT_EQ(a[0].title.toStdString(), std::string(c.titulo));
        }
        EXPECT_EQ(guardado(n, m).toStdString(), antes.toStdString());
        ui_->clear();

        // Read-only: nothing that writes into it is offered, and a count
        // typed opens no editor.
        for (const char* campo : {"IdInventario", "Fecha", "IdDeposito"})
            EXPECT_FALSE(w_->campo(QString::fromLatin1(campo))->isEnabled()) << campo;
        EXPECT_FALSE(w_->cmdFiltrar()->isEnabled());
        EXPECT_FALSE(w_->CmdLeerStock()->isEnabled());
        EXPECT_FALSE(w_->cmdImportar()->isEnabled());
        EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
        EXPECT_FALSE(item("BORRAR"));
        clicCelda(1, Conteo1);
        escribe("8");
        EXPECT_FALSE(caja()->isVisible());
        tecla(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(guardado(n, m).toStdString(), antes.toStdString());
        ui_->clear();
        w_->Inicializa();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaConsolidada, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaconsolidadatest
