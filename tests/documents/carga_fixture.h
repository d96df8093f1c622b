#pragma once
// Stored documents written row by row into a fresh suite database, loaded
// into three empty document grids through the business-document class, and
// the grids' cells compared with what each must hold.
#include "documentos_fixture.h"

#include "app/globals.h"
#include "documents/asignar_condicion.h"
#include "documents/clscmncptes.h"
#include "platform/ado/recordset.h"
#include "platform/controls/flexgrid.h"

#include <memory>
#include <utility>
#include <vector>

namespace documentostest {

// A cell of a grid and what it must hold.
struct CeldaEsperada {
    int fila;
    int col;
    QString valor;
};

class CargaEnGrillas : public DocumentosEnMotores {
protected:
    void SetUp() override {
        DocumentosEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tipo(QStringLiteral("FC"), QStringLiteral("VENTAS"));
        tipo(QStringLiteral("NP"), QStringLiteral("VENTAS"));
        tipo(QStringLiteral("RM"), QStringLiteral("VENTAS"));
        tipo(QStringLiteral("PR"), QStringLiteral("VENTAS"));
        tipo(QStringLiteral("FCC"), QStringLiteral("COMPRAS"));
        cfg(QStringLiteral("CONDIVA"), QStringLiteral("1"));
        cfg(QStringLiteral("PIVA"), QStringLiteral("21"));
        reiniciaGrillas();
    }
    void TearDown() override {
        app::gMaderera = false;
        app::gMadTiras.clear();
        DocumentosEnMotores::TearDown();
    }
    // The grids as a document window lays them out: captions and one empty row.
    void reiniciaGrillas() {
        for (auto* g : {&g1_, &g2_, &g3_}) {
            g->setRows(1);
            g->setRows(2);
        }
        g1_.setCols(24);
        g2_.setCols(120);
        g3_.setCols(7);
    }
    // A new business-document class for the next load, as the running
    // program `programa` (the application's own name when empty).
    void nuevaClase(const char* programa = "") {
        cls_ = std::make_unique<documents::ClsCmnCptes>();
        if (*programa)
            cls_->setProgramaEnCurso(QLatin1String(programa));
    }
    // Replaces a setting of group "DATOS"; nullptr leaves the key out.
    void cambiaCfg(const char* clave, const char* valor) {
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = %1")
                     .arg(texto(QLatin1String(clave))));
        if (valor)
            cfg(QLatin1String(clave), QLatin1String(valor));
    }
    // One row; the values are SQL literals written by the test.
    void fila(const QString& tabla, std::initializer_list<std::pair<const char*, const char*>> campos) {
        QStringList c, v;
        for (const auto& [k, x] : campos) {
            c << QLatin1String(k);
            v << QString::fromUtf8(x);
        }
        bd_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, c.join(','), v.join(',')));
    }
    vb::Value dato(const QString& sql) {
        ado::Recordset rs;
        db::gBaseDatos().AbrirRecordset(sql, rs);
        return rs.Fields(0L).Value();
    }
    void carga(const char* tc, const char* nro, const char* destino, QString letra = QStringLiteral("A"),
               bool compras = false, const char* proveedor = "", bool convertir = false, bool esModificacion = false) {
        if (!cls_)
            nuevaClase();
        letra_ = letra;
        documents::CondicionCpte sinCondicion;
        cls_->AsignarDatosComprobante(QLatin1String(tc), QLatin1String(nro), complemento_, g1_, g2_, g3_, &cabecera_,
                                      compras, QLatin1String(proveedor), reparto_, convertir, sinCondicion,
                                      QLatin1String(destino), letra_, esModificacion, sinCondicion);
    }
    void compara(const ctl::FlexGrid& g, const std::vector<CeldaEsperada>& celdas) {
        for (const CeldaEsperada& c : celdas)
            EXPECT_EQ(g.TextMatrix(c.fila, c.col), c.valor) << "fila " << c.fila << " columna " << c.col;
    }

    ctl::FlexGrid g1_, g2_, g3_;
    std::unique_ptr<documents::ClsCmnCptes> cls_;
    ado::Recordset cabecera_;
    qint16 reparto_ = 0;
    qint32 complemento_ = 0;
    QString letra_;
};

} // namespace documentostest
