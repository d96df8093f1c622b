#pragma once
// A suite database with what a stock posting reads: the "AJP" type, a
// stock motive with its account, two articles, the default depot and motive,
// and the session's business unit; helpers to lay out an adjustment grid
// and to read back what the posting wrote.
#include "documentos_fixture.h"

#include "app/globals.h"
#include "db/dbdll.h"
#include "documents/posting.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/textbox.h"

namespace documentostest {

class PosteoEnMotores : public DocumentosEnMotores {
protected:
    void SetUp() override {
        DocumentosEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app::gUNegocio = QStringLiteral("   1");
        app::gCaja.clear();
        app::gPeriodo = 2026;
        app::gUsuarioLogeado = QStringLiteral("prueba");
        cfg(QStringLiteral("PIVA"), QStringLiteral("21"));
        cfg(QStringLiteral("DepositoDefault"), QStringLiteral("1"));
        cfg(QStringLiteral("MotivoStockDefault"), QStringLiteral("1"));
        tipo(QStringLiteral("AJP"), QStringLiteral("STOCK"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION, CUENTACONTABLE) "
                                "VALUES ('   1', 'Ajuste de inventario', '5.1.1')"));
        articulo(QStringLiteral("A1"), QStringLiteral("PROV1"), QStringLiteral("12.5"), QStringLiteral("'1.1.5'"));
        articulo(QStringLiteral("B2"), QString(), QStringLiteral("4"), QStringLiteral("NULL"));
    }
    void TearDown() override {
        app::gUNegocio.clear();
        app::gCaja.clear();
        app::gPeriodo = 0;
        app::gUsuarioLogeado.clear();
    }

    void articulo(const QString& codigo, const QString& cuenta, const QString& costo, const QString& contable) {
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, "
                                "CUENTACONTABLEC, IDUNIDAD) VALUES (%1, 'Articulo', %2, %3, %4, 'UN')")
                     .arg(texto(codigo), cuenta.isEmpty() ? QStringLiteral("NULL") : texto(cuenta), costo, contable));
    }

    // The hidden adjustment grid of a count sheet with one line in row 1.
    void lineaAjuste(ctl::FlexGrid& g, const QString& articulo, const QString& diferencia,
                     const QString& costo = QStringLiteral("12.5")) {
        g.setRows(2);
        g.setCols(120);
        for (int c = 0; c < 120; ++c)
            g.setTextMatrix(1, c, QString());
        using namespace documents::colstk;
        g.setTextMatrix(1, Articulo, articulo);
        g.setTextMatrix(1, Descripcion, QStringLiteral("Tornillo"));
        g.setTextMatrix(1, Unidad, QStringLiteral("UN"));
        g.setTextMatrix(1, Cantidad, diferencia);
        g.setTextMatrix(1, Costo, costo);
    }

    // ActualizaStock as the count sheet's closing calls it.
    bool postea(documents::ClsCmnCptes& doc, ctl::FlexGrid& g, bool sentencia, QString& sqlTemp,
                float secuencia = 3, const QString& numero = QStringLiteral("000100000042X")) {
        QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen = QStringLiteral("PLNV"),
                origen = QStringLiteral("15"), loteFijo;
        bool hayError = false;
        doc.ActualizaStock(g, QStringLiteral("AJP"), numero, QStringLiteral("0"), QStringLiteral("2026-12-14"),
                           deposito, destino, motivo, tcOrigen, origen, false, QStringLiteral("PorDefault"), sentencia,
                           sqlTemp, hayError, QStringLiteral("Null"), loteFijo, QString(), QString(), 0, false,
                           QString(), secuencia, QStringLiteral("   1"), vb::Currency::fromInt(1));
        return !hayError;
    }

    double cuenta(const QString& sql) const { return bd_.valor(sql).toDouble(); }
};

} // namespace documentostest
