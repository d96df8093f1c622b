#pragma once
// The working state of one call of ClsCmnCptes::AsignarDatosComprobante,
// shared by the loader's files: the frame and the task and observation
// blocks (asignar_marco.cpp), the article loop and the first columns of a
// line (asignar_articulos.cpp), prices, lots and taxes (asignar_precios.cpp),
// and the timber measures, merging and closing steps (asignar_madera.cpp).
//
// Every step runs through the step runner with the program's error dialog
// under the routine name "AsignarDatosPresupuesto": 4 runs the step again,
// 5 skips it, anything else leaves the loader (the grids keep what was
// loaded so far).
#include "documents/clscmncptes.h"

#include "db/dbdll.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/controls/flexgrid.h"
#include "platform/core/steps.h"
#include "platform/vb/currency.h"
#include "platform/vb/value.h"

#include <QString>

namespace documents::carga {

// The user left the loader from its error dialog.
struct SalidaCarga {};

// Which of the suite's programs is running, for the rules that depend on it.
enum class Programa { Otro, CargaCptes, SoloRemitos, PedidoFactura };

class CargaComprobante {
public:
    struct Argumentos {
        QString tc;
        QString sucNroLetra;
        QString idComplemento;   // as the caller gave it; checked before use
        ctl::FlexGrid* tareas = nullptr;
        ctl::FlexGrid* articulos = nullptr;
        ctl::FlexGrid* otros = nullptr;
        bool compras = false;
        QString proveedor;
        bool convertirMoneda = false;
        QString whrTareas;    // " AND ..." built by CondicionCpte
        QString whrInsumos;
        QString cpteDestino;
        bool esModificacion = false;
    };

    CargaComprobante(ClsCmnCptes& cls, Argumentos args, qint16& idRepartoRM, QString& letraDestino);

    // Runs the whole load; true when it ran to its end, false when the user
    // left from the error dialog. `cabecera` receives the header recordset.
    bool ejecuta(ado::Recordset* cabecera);

    // ---- frame (asignar_marco.cpp) --------------------------------------------------
    // A sales document's complement as a whole number; a text that is no
    // whole number is told and refused (SalidaCarga). Without one, the
    // number alone names the document (complementoDelNumero).
    void leeComplemento();
    // The complement of the one sales document holding the number; a number
    // no document or several documents hold is told and refused (SalidaCarga).
    void complementoDelNumero();
    // A sales document that the number and complement do not name is told
    // and refused (SalidaCarga): the load never takes another document.
    void compruebaExistencia();
    // Tells the clerk why the document is not loaded.
    void rechaza(const QString& motivo) const;
    void leeAjustes();
    void leeLimiteLineas();
    void reparaPedidos9999();
    void abreConsultas();
    void bloqueTareas();
    void bloqueObservaciones();

    // ---- articles (asignar_articulos.cpp) -------------------------------------------
    void bloqueArticulos();
    // Steps 6 to 10 of a line: false when the line is dropped.
    bool cantidadesDeLinea();
    void identidadYCantidades();
    void preciosYLista();
    void atributosArticulo();
    void costosEImportes();

    // ---- prices, lots and taxes (asignar_precios.cpp) --------------------------------
    void preciosFinales();
    void lotesEImpuestos();

    // ---- timber and closing (asignar_madera.cpp) -------------------------------------
    // The row the closing steps of a line work on: the merged row after a
    // merge, else the line's own row.
    struct FilaDeCierre {
        int fila = 0;
        bool fusionada = false;
    };
    FilaDeCierre medidasYFusion();
    void pasosFinales(FilaDeCierre destino);
    // An order line without cost takes the article's present cost.
    void completaCostoDePedido(int fila);

    // ---- helpers ---------------------------------------------------------------------
    // Runs one step with the loader's error answers; throws SalidaCarga when
    // the user leaves.
    void paso(const core::Step& s);
    // Opens a read-only statement as one step; a statement that does not open
    // is an error of that step.
    void abreLectura(const QString& sql, ado::Recordset& rs);
    // Field of the current line / header through ValorCampo (Null as "").
    vb::Value valor(const ado::Recordset& rs, const char* campo) const;
    // The same as text, trimmed.
    QString texto(const ado::Recordset& rs, const char* campo) const;
    bool esNulo(const ado::Recordset& rs, const char* campo) const;
    vb::Value lin(const char* campo) const { return valor(lineas_, campo); }
    QString linT(const char* campo) const { return texto(lineas_, campo); }
    QString cabT(const char* campo) const { return texto(cab_, campo); }
    // The number of a field's value (error 13 for a value that is no number).
    double numero(const vb::Value& v) const;
    // Cell of the articles grid's last row (or of row `fila`).
    int ultima() const { return a_.articulos->Rows() - 1; }
    QString celda(int col) const { return a_.articulos->TextMatrix(ultima(), col); }
    void pone(int col, const QString& v) { a_.articulos->setTextMatrix(ultima(), col, v); }
    vb::Currency numCelda(int col) const { return u_.TextoANumero(celda(col)); }
    static QString textoDoble(double d);
    static bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
    static bool tipoEs(const QString& tc, std::initializer_list<const char*> tipos);
    // The article code in its stored form (25 characters).
    QString codigoArticulo() const;
    // Kilogram substitution of an order line taken in another unit.
    bool sustituyeKilos() const;
    QString ajuste(const char* clave) const;
    bool ajusteSI(const char* clave) const;
    QString formatoImporte(double v) const;
    // A field's amount (by the header's rate when converting) as shown in
    // the task and other-concepts grids.
    QString importeMostrado(const ado::Recordset& rs, const char* campo) const;

    ClsCmnCptes& cls_;
    Argumentos a_;
    qint16& idRepartoRM_;
    QString& letraDestino_;
    db::DB_Dll& base_;
    vexalon2::Utiles u_;
    Programa programa_ = Programa::Otro;

    // Settings read on entry.
    bool pideBultosAPP_ = false;
    bool noConvertirBLaKG_ = false;
    bool facturaNPPreparadas_ = false;
    bool preciosFinales_ = false;
    bool descargaStockRemitos_ = false;
    bool entregaParcialRemito_ = true;
    bool pideDeposito_ = false;

    QString prefijo_;
    QString filtro_;
    qint32 complemento_ = 0;
    int limiteLineas_ = 9999;
    bool invierteSigno_ = false;
    bool origenCompras_ = false;

    ado::Recordset cab_;
    ado::Recordset tareasRs_;
    ado::Recordset lineas_;
    ado::Recordset observ_;
    ado::Recordset articulo_;
    ado::Recordset listas_;
    ado::Recordset cuentas_;

    // Articles block.
    int lineasCargadas_ = 0;
    bool primero_ = true;
    qint16 modoMensaje_ = 0;
    QString codigosReparto_;
    double cantAplicada_ = 0;
    double cantPendiente_ = 0;
    // What the article master gave for the current line.
    bool articuloEncontrado_ = false;
    QString descripAbrev_;
    QString procedencia_;
};

} // namespace documents::carga
