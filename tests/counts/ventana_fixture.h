#pragma once
// The count-sheet window on a copy of the sample company (SQLite), shown on
// the offscreen platform with a scripted UI: helpers to type into its header
// boxes and to make sheets of depot 1.
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "cmdbar/utilqv.h"
#include "counts/frmplcontarios.h"
#include "counts/planillas_guardadas.h"
#include "counts/sentencias.h"
#include "grid/qvdbgrid.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"
#include "platform/ado/connection.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/units.h"
#include "schema/schema.h"
#include "support/pg_server.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace ventanatest {

class VentanaPlanilla : public ::testing::Test {
protected:
    virtual sql::Engine motor() const { return sql::Engine::SQLite; }
    void SetUp() override {
        if (motor() == sql::Engine::PostgreSQL) {
            if (!bd_.crea(sql::Engine::PostgreSQL, settingstest::nombreUnico("ven")))
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            ado::Connection cn;
            cn.Open(bd_.texto(bd_.base));
            cn.Execute(QStringLiteral("DELETE FROM TA_USUARIOS"));
            QSqlDatabase qdb = cn.database();
            QString why;
            ASSERT_TRUE(schema::createSample(qdb, sql::Engine::PostgreSQL, &why)) << why.toStdString();
            qdb = QSqlDatabase();
            cn.Close();
        } else {
            ado::EngineSettings s;
            s.dataFolder = bd_.carpeta() + QStringLiteral("/datos");
            ado::setEngineSettings(s);
            QDir().mkpath(s.dataFolder);
            QString why;
            ASSERT_TRUE(schema::ensureSampleDatabase(s.dataFolder + QStringLiteral("/contalia.sqlite"), &why))
                << why.toStdString();
            bd_.servidor = QStringLiteral("local");
            bd_.base = bd_.usuario = bd_.password = QStringLiteral("contalia");
        }
        ASSERT_TRUE(bd_.abre());
        app::gUsuarioLogeado = QStringLiteral("DEPOSITO");
        w_ = std::make_unique<counts::Frm_Pl_Contarios>();
        w_->CargaVentana();
        w_->show();
        ui_->clear();
    }
    void TearDown() override {
        w_.reset();
        app::gUsuarioLogeado.clear();
    }

    QString texto(const char* campo) const { return w_->campo(QString::fromLatin1(campo))->Text(); }
    void teclea(const char* campo, const QString& valor) {
        ctl::TextBox* t = w_->campo(QString::fromLatin1(campo));
        t->setText(valor);
        int enter = 13;
        w_->txtFields_KeyDown(t->Index(), enter);
    }
    // The n-th article of the sample, by code.
    QString articulo(int n) const {
        QString codigo;
        for (int i = 0; i <= n; ++i)
            codigo = bd_.valor(QStringLiteral("SELECT MIN(IDARTICULO) FROM V_MA_ARTICULOS WHERE IDARTICULO > '%1'").arg(codigo)).text();
        return codigo;
    }
    // Sheet `n` of depot 1 with one line per stock given.
    void planilla(int n, std::initializer_list<double> stocks) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                                "CONSOLIDADO) VALUES (%1, {d '2026-12-01'}, '   1', 'Recuento', 0, 0)")
                     .arg(n));
        int i = 0;
        for (double s : stocks)
            bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                    "DIFERENCIA, COSTO) VALUES (%1, '%2', 'UN', %3, 0, 0, %4, 1)")
                         .arg(n)
                         .arg(articulo(i++))
                         .arg(s)
                         .arg(-s));
    }
    double conteo1(int fila) const {
        return bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1")
                             .arg(w_->QvDbGrid()->MsFlexGrid()->TextMatrix(fila, counts::col::Id)))
            .toDouble();
    }
    bool item(const char* tag) const { return w_->UtilQv1()->ItemEnabled(QString::fromLatin1(tag)); }
    // A click on the command bar's item, where the clerk sees it.
    void clicBarra(const char* tag) {
        cmdbar::UtilQv* barra = w_->UtilQv1();
        const int i = barra->FindItem(QString::fromLatin1(tag));
        ASSERT_GE(i, 0) << tag;
        const QRect t = barra->elemento(i).pic;
        QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(ctl::toPixels(t.center().x()), ctl::toPixels(t.center().y())));
    }

    // ---- The clerk's hands: real events to the widget that has the focus ----
    void activa() {
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }
    ctl::FlexGridView* vista() const { return w_->QvDbGrid()->vista(); }
    QPoint centroCelda(int fila, int col) const {
        const QRect t = vista()->cellRectTwips(fila, col);
        const QPoint c(ctl::toPixels(t.x() + t.width() / 2), ctl::toPixels(t.y() + t.height() / 2));
        return vista()->viewport()->mapFrom(vista(), c);
    }
    void clicCelda(int fila, int col) { QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, centroCelda(fila, col)); }
    // Through the window system, as the display sends it: press, release,
    // press (which Qt makes a double click), release.
    void dobleClicCelda(int fila, int col) {
        const QPoint p = vista()->viewport()->mapTo(w_.get(), centroCelda(fila, col));
        QTest::mouseDClick(w_->windowHandle(), Qt::LeftButton, {}, p);
    }
    // Each character goes to whatever has the focus when it is typed, as
    // keys typed fast do.
    static void escribe(const char* texto) {
        for (const char* c = texto; *c; ++c) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_TRUE(f) << "nothing has the focus before '" << *c << "'";
            QTest::keyClick(f, *c);
        }
    }
    static void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f);
        QTest::keyClick(f, k, m);
    }
    // A header box clicked and its text replaced by what is typed.
    void tecleaEn(const char* campo, const char* texto) {
        QWidget* editor = w_->campo(QString::fromLatin1(campo))->editor();
        QPlainTextEdit* multi = qobject_cast<QPlainTextEdit*>(editor);
        QTest::mouseClick(multi ? multi->viewport() : editor, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        tecla(Qt::Key_A, Qt::ControlModifier);
        escribe(texto);
    }
    // Sheet `n` of depot 1, opened by typing its number.
    void abre(int n, std::initializer_list<double> stocks) {
        planilla(n, stocks);
        QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
        numero->setFocus();
        QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
        escribe(QByteArray::number(n).constData());
        tecla(Qt::Key_Return);
        ASSERT_TRUE(w_->planilla().ModoModificacion);
        ASSERT_GE(w_->QvDbGrid()->MsFlexGrid()->Rows(), int(stocks.size()) + 1);
    }
    double columnaLinea(int fila, const char* campo) const {
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE ID = %2")
                             .arg(QString::fromLatin1(campo), w_->QvDbGrid()->MsFlexGrid()->TextMatrix(fila, counts::col::Id)))
            .toDouble();
    }

    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    std::unique_ptr<counts::Frm_Pl_Contarios> w_;
};

class VentanaEnMotores : public VentanaPlanilla, public ::testing::WithParamInterface<sql::Engine> {
protected:
    sql::Engine motor() const override { return GetParam(); }
};

// The same window, active, for the clerk's keys and clicks.
class VentanaActiva : public VentanaEnMotores {
protected:
    void SetUp() override {
        VentanaEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        activa();
    }
    // The grid's edit box.
    QLineEdit* caja() const { return w_->QvDbGrid()->TxtEdit(); }
    // The grid takes typing once a sheet was shown in it (it is disabled
    // from the window's start to its first load): sheet `n` opened and left.
    void grillaEnUso(int n) {
        ASSERT_NO_FATAL_FAILURE(abre(n, {10}));
        tecla(Qt::Key_Escape);
    }
    // The wheel turned `muescas` notches down over the grid's lines.
    void rueda(int muescas) const {
        const QPoint p = vista()->viewport()->rect().center();
        QWheelEvent e(p, vista()->viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120 * muescas), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista()->viewport(), &e);
    }
    // Two clicks on the grid's scroll bar below its handle: two pages down.
    void bajaConLaBarra() const {
        QScrollBar* b = vista()->verticalScrollBar();
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() - b->width() - 4));
    }
    // Sheet `n` of depot 2 with one counted line: nothing done to another
    // sheet may touch it.
    void deOtroDeposito(int n) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                                "CONSOLIDADO) VALUES (%1, {d '2026-11-20'}, '   2', 'Otro deposito', 0, 0)")
                     .arg(n));
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (%1, '%2', 'UN', 7, 3, 0, -4, 1)")
                     .arg(n)
                     .arg(articulo(0)));
    }
    // Sheet `n` as stored: header, lines and lock.
    QString guardado(int n) const {
        return planillatest::planillasGuardadas(bd_.texto(bd_.base), QStringLiteral(" WHERE IDINVENTARIO = %1").arg(n))
               + QStringLiteral("\nbloqueo:")
               + bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE TC = 'INVE' AND NUMERO = '%1'")
                               .arg(counts::numeroBloqueo(n)))
                     .text();
    }
    int cuenta(const QString& sql) const { return bd_.valor(sql).toInt(); }
    int lineas(int n) const { return cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n)); }
    QString cabecera(int n, const char* columna) const {
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOScab WHERE IDINVENTARIO = %2").arg(QString::fromLatin1(columna)).arg(n))
            .text()
            .trimmed();
    }
    ctl::FlexGrid& grilla() const { return *w_->QvDbGrid()->MsFlexGrid(); }
    // A new sheet entered as the clerk enters it: its number, the date
    // proposed and depot 1, each with Enter.
    void entraNueva(int n) {
        ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", QByteArray::number(n).constData()));
        tecla(Qt::Key_Return);
        ASSERT_TRUE(w_->planilla().ModoAlta);
        tecla(Qt::Key_Return);
        escribe("1");
        tecla(Qt::Key_Return);
        ASSERT_TRUE(w_->cmdFiltrar()->isEnabled());
    }
    // ... and loaded with every article of the depot ("Cargar >>>" with the
    // range 0 to 0).
    void creaNueva(int n) {
        ASSERT_NO_FATAL_FAILURE(entraNueva(n));
        ASSERT_NO_FATAL_FAILURE(cargaTodo());
        ASSERT_GT(lineas(n), 3);
    }
    // "Cargar >>>" with the range 0 to 0 (every article of the depot), its
    // closing message answered.
    void cargaTodo() {
        ASSERT_NO_FATAL_FAILURE(tecleaEn("StockDesde", "0"));
        ASSERT_NO_FATAL_FAILURE(tecleaEn("StockHasta", "0"));
        ui_->answer(ui::OK);
        QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
        ASSERT_TRUE(ui_->allAnswered());
        ui_->clear();
    }
    // The messages told since the last look, joined by " | ".
    std::string textos() {
        QStringList t;
        for (const ui::Shown& m : ui_->messages())
            t << m.text;
        ui_->clear();
        return t.join(QStringLiteral(" | ")).toStdString();
    }
};

} // namespace ventanatest
