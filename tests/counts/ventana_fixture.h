#pragma once
// The count-sheet window on a copy of the sample company (SQLite), shown on
// the offscreen platform with a scripted UI: helpers to type into its header
// boxes and to make sheets of depot 1.
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "cmdbar/utilqv.h"
#include "counts/frmplcontarios.h"
#include "grid/qvdbgrid.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"
#include "schema/schema.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace ventanatest {

class VentanaPlanilla : public ::testing::Test {
protected:
    void SetUp() override {
        ado::EngineSettings s;
        s.dataFolder = bd_.carpeta() + QStringLiteral("/datos");
        ado::setEngineSettings(s);
        QDir().mkpath(s.dataFolder);
        QString why;
        ASSERT_TRUE(schema::ensureSampleDatabase(s.dataFolder + QStringLiteral("/contalia.sqlite"), &why)) << why.toStdString();
        bd_.servidor = QStringLiteral("local");
        bd_.base = bd_.usuario = bd_.password = QStringLiteral("contalia");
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

    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    std::unique_ptr<counts::Frm_Pl_Contarios> w_;
};

} // namespace ventanatest
