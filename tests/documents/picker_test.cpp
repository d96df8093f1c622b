// The picker window on a database: it lists the documents of a type, sorts,
// searches, and answers the chosen number through the picker driver.
#include "documentos_fixture.h"
#include "documents/frmconscomprobantes.h"

#include "app/fechas.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using documentostest::DocumentosEnMotores;

// Runs the picker driver against stored documents while a scripted answer plays the user inside
// the modal window. Each test inserts rows, registers the script, calls ConsultaComprobante and
// checks the number it hands back. The script has to be registered before the call, since it runs
// while the call is in progress. Checks inside a script are EXPECT, because the fatal assertions
// need a function returning void and these lambdas return the modal result.
class PickerVentana : public DocumentosEnMotores {
protected:
    // Each arg call fills the lowest markers still left, so the calls must follow the numbering:
    // %1 and %2, then %3, then %4 and %5, then %6. The date goes inside a {d '...'} literal and is
    // therefore passed without texto.
    void cpte(const char* tc, const char* id, int complemento, const char* nombre, const char* fecha, bool anulada = false) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, NOMBRE, FECHA, IMPORTE, ANULADA) "
                                "VALUES (%1, %2, %3, %4, {d '%5'}, 10, %6)")
                     .arg(texto(QString::fromLatin1(tc)), texto(QString::fromLatin1(id)))
                     .arg(complemento)
                     .arg(texto(QString::fromUtf8(nombre)), QString::fromLatin1(fecha))
                     .arg(anulada ? 1 : 0));
    }
    // Every order gets the same date, so the date cannot tell them apart in the list, and tests
    // can predict the order from the number or the account.
    void oc(const char* id, const char* cuenta) {
        bd_.exec(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA, APROBADO, FINALIZADO, "
                                "ANULADA) VALUES ('OC', %1, %2, 'Prov', {d '2024-03-01'}, 1, 0, 0)")
                     .arg(texto(QString::fromLatin1(id)), texto(QString::fromLatin1(cuenta))));
    }
};

TEST_P(PickerVentana, ListaBuscaOrdenaYDevuelveElElegido) {
    cpte("FC", "0001A00000011", 0, "Perez", "2024-03-01");
    cpte("FC", "0001A00000012", 2, "Gomez", "2024-03-02", true);
    // A document of another type, newer than both invoices: it would come first if the list did
    // not filter by type.
    cpte("NC", "0001A00000099", 0, "Perez", "2024-03-03");
    documents::ClsCmnCptes cls;
    // The starting value differs from any stored number, so the final check proves that the driver
    // wrote it.
    QString nro = QStringLiteral("x"), comp, prov;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        QTreeWidget* l = v.ListView1();
        EXPECT_EQ(l->windowTitle(), QString());
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Consulta de Comprobantes"));
        EXPECT_EQ(l->headerItem()->text(1), QStringLiteral("COMPROBANTE"));
        EXPECT_EQ(l->topLevelItemCount(), 2);   // newest first
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000012"));
        // A click on the first column changes nothing; on the second it flips the order.
        v.ordenarPorColumna(0);
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000012"));
        v.ordenarPorColumna(1);
        // The first call sorts descending, which already was the order, so it takes the second one
        // to bring 0001A00000011 to the top.
        v.ordenarPorColumna(1);
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000011"));
        // Searching by name narrows the list; the number box holds its hint.
        v.TxtNombre()->setText(QStringLiteral("gom"));
        v.CmdBuscar()->click();
        EXPECT_EQ(l->topLevelItemCount(), 1);
        l->setCurrentItem(l->topLevelItem(0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // The key is sent straight to the list, since this window is not shown and has no focus to
        // rely on. Enter then chooses the current row.
        QApplication::sendEvent(l, &enter);
        return 1;
    });
    cls.ConsultaComprobante(QStringLiteral("FC"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_EQ(nro, QStringLiteral("0001A00000012"));
    // The complement of the chosen row comes back as text along with its number.
    EXPECT_EQ(comp, QStringLiteral("2"));
    EXPECT_TRUE(prov.isEmpty());
}

TEST_P(PickerVentana, OrdenesDeCompraTildadasYCancelar) {
    oc("0001X00000001", "P1");
    oc("0001X00000002", "P2");
    oc("0001X00000003", "P3");
    documents::ClsCmnCptes cls;
    QString nro, comp, prov;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        QTreeWidget* l = v.ListView1();
        EXPECT_EQ(l->topLevelItemCount(), 3);
        l->topLevelItem(0)->setCheckState(0, Qt::Checked);
        l->topLevelItem(2)->setCheckState(0, Qt::Checked);
        // The current row is deliberately one that is not ticked: the answer must come from the
        // ticks and leave 0001X00000002 out.
        l->setCurrentItem(l->topLevelItem(1));
        v.CmdAceptar()->click();
        return 1;
    });
    documents::CondicionCpte sinP9;
    // No order belongs to P9, so the condition removes nothing, and the three rows show that it
    // was accepted by the query.
    ASSERT_TRUE(sinP9.agrega(QStringLiteral("CUENTA"), QStringLiteral("<>"), QStringLiteral("P9")));
    // The type is passed in lower case on purpose and must still select the purchase orders.
    cls.ConsultaComprobante(QStringLiteral("oc"), nro, sinP9, comp, prov);
    // With equal dates the list runs from the highest number down, so rows 0 and 2 are orders 3
    // and 1, joined by a comma in list order.
    EXPECT_EQ(nro, QStringLiteral("0001X00000003,0001X00000001"));
    EXPECT_EQ(comp, QStringLiteral("0"));

    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        dynamic_cast<documents::FrmConsComprobantes&>(w).CmdCancelar()->click();
        return 0;
    });
    // Cancelling must empty the number, not keep the one the caller came with.
    nro = QStringLiteral("viejo");
    cls.ConsultaComprobante(QStringLiteral("OC"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_TRUE(nro.isEmpty());
}

// A click on a column header of the list, as the user makes it.
void clicEnColumna(QTreeWidget* l, int columna) {
    // The section position is relative to the header's viewport, so the click goes to the viewport
    // and not to the header itself. Aiming at the middle of the section keeps away from its edges,
    // where a press would start a resize.
    QHeaderView* h = l->header();
    const QPoint p(h->sectionViewportPosition(columna) + h->sectionSize(columna) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// The column sort outlives "Buscar": the refilled list comes in the sorted
// order, and the ticked purchase orders are answered in that order. Every
// search centres the window again.
TEST_P(PickerVentana, BuscarConservaElOrdenYCentraLaVentana) {
    // Accounts and numbers are ordered differently on purpose. Without the column sort the list
    // would run P2, P1, P3 by descending number, so neither the rows nor the answer could match by
    // chance.
    oc("0001X00000001", "P3");
    oc("0001X00000002", "P1");
    oc("0001X00000003", "P2");
    documents::ClsCmnCptes cls;
    QString nro, comp, prov;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        v.show();
        // The header click needs laid-out sections, so the window has to be on screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
        QTreeWidget* l = v.ListView1();
        const auto proveedores = [l] {
            QStringList p;
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                p << l->topLevelItem(i)->text(1);
            return p;
        };
        // The first click on a column sorts it descending.
        clicEnColumna(l, 1);
        const QStringList ordenados{QStringLiteral("P3 Prov"), QStringLiteral("P2 Prov"), QStringLiteral("P1 Prov")};
        EXPECT_EQ(proveedores(), ordenados);
        // Moves the window away from the centre, otherwise the position check after the search
        // would pass without any recentring.
        v.move(0, 0);
        QTest::mouseClick(v.CmdBuscar(), Qt::LeftButton);
        EXPECT_TRUE(v.CmdBuscar()->isEnabled());
        EXPECT_EQ(proveedores(), ordenados);
        const QPoint centro = v.screen()->availableGeometry().center();
        // The two pixels of slack absorb the integer rounding of both centres.
        EXPECT_LE(std::abs(v.frameGeometry().center().x() - centro.x()), 2);
        EXPECT_LE(std::abs(v.frameGeometry().center().y() - centro.y()), 2);
        // The ticks are set after the search because it refills the list. Rows 0 and 2 are now P3
        // and P1, that is, orders 1 and 2.
        l->topLevelItem(0)->setCheckState(0, Qt::Checked);
        l->topLevelItem(2)->setCheckState(0, Qt::Checked);
        l->setCurrentItem(l->topLevelItem(1));
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
        return 1;
    });
    cls.ConsultaComprobante(QStringLiteral("OC"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_EQ(nro, QStringLiteral("0001X00000001,0001X00000002"));
}

// Pending quotations are limited by their validity counted back from the
// server's day; a validity beyond the 16-bit range is reported by the run's
// own error dialog and never leaves "Buscar" disabled.
TEST_P(PickerVentana, VigenciaDePresupuestosDesdeElDiaDelServidor) {
    // The rows from cpte do not set FINALIZADA, so they reach this view through the column's
    // default value.
    bd_.exec(QStringLiteral("CREATE VIEW V_PR_PENDIENTES AS SELECT * FROM V_MV_CPTE WHERE FINALIZADA = 0"));
    cpte("PR", "0001X00000001", 0, "Viejo", "2024-03-01");
    cpte("PR", "0001X00000002", 0, "Vigente", "2024-03-07");
    // A fixed server day makes the limit independent of the machine's clock: 10 March less 5 days
    // is 5 March, which keeps the quotation of the 7th and drops that of the 1st.
    app::instalaConsultaFechaServidor([](const QString&) -> std::optional<vb::Value> {
        return vb::Value(vb::Date(QDateTime(QDate(2024, 3, 10), QTime(18, 30))));
    });
    // The destructor removes the installed date query even when a fatal assertion leaves the test
    // early, so later tests do not inherit it.
    struct Quita {
        ~Quita() { app::instalaConsultaFechaServidor({}); }
    } quita;
    cfg(QStringLiteral("VigenciaPresupuestos"), QStringLiteral("5"));
    documents::ClsCmnCptes cls;
    QString nro, comp, prov;
    QStringList listados;
    const auto nombres = [](QTreeWidget* l) {
        QStringList n;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            n << l->topLevelItem(i)->text(2);
        return n;
    };
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [&](ui::ModalWindow& w) {
        listados = nombres(dynamic_cast<documents::FrmConsComprobantes&>(w).ListView1());
        return 0;
    });
    cls.ConsultaComprobante(QStringLiteral("PR/PENDIENTES"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_EQ(listados, QStringList{QStringLiteral("Vigente")});

    bd_.exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '40000' WHERE CLAVE = 'VigenciaPresupuestos'"));
    // Ignore at load goes on without a limit; Abort on a search ends that run.
    ui_->answer(ui::Ignore);
    bool buscarHabilitado = false;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [&](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        listados = nombres(v.ListView1());
        // This answer is for the second error, raised by the search. It is queued here, after the
        // load has used up the first one.
        ui_->answer(ui::Abort);
        v.show();
        QTest::mouseClick(v.CmdBuscar(), Qt::LeftButton);
        // Kept in a local because the window can no longer be asked once the driver has returned.
        buscarHabilitado = v.CmdBuscar()->isEnabled();
        return 0;
    });
    cls.ConsultaComprobante(QStringLiteral("PR/PENDIENTES"), nro, documents::CondicionCpte(), comp, prov);
    // With the limit dropped the old quotation is listed too, newest first.
    EXPECT_EQ(listados, (QStringList{QStringLiteral("Vigente"), QStringLiteral("Viejo")}));
    EXPECT_TRUE(buscarHabilitado);
    const auto avisos = ui_->messages();
    // One message for the load and one for the search. The earlier run with a validity of 5 must
    // not have added any.
    ASSERT_EQ(avisos.size(), 2u);
    for (const auto& m : avisos)
        EXPECT_TRUE(m.title.contains(QStringLiteral("ConsultarCptes"))) << m.title.toStdString();
    EXPECT_TRUE(ui_->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(Engines, PickerVentana, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             // The engine name becomes the suffix of each test name, so a failure
                             // tells which database it came from.
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
