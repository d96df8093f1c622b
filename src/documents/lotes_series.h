#pragma once
// The serial, lot and size entry of one document line, without its window.
//
// Entry mode (incoming goods): one grid row per unit; the user types a
// serial, lot or size code in each and the acceptance hands them back as a
// "|" list. Query mode (outgoing goods, EsConsultaDeSerieLote): the grid
// offers the lots and serials the depot holds in stock for the article
// (lotes_existencias.cpp), the user or the proposal says how much is taken
// from each, and the acceptance hands back the items (lot, character 255,
// serial) and a parallel list of quantities.
//
// The caller sets the public variables, calls CargaDatos, shows the window
// (or, in query mode, calls CmdAceptar_Click without showing it) and reads
// the variables back. Messages go through the UI port.
#include "documents/clscmncptes.h"
#include "documents/editor_celdas.h"

#include "platform/controls/flexgrid.h"

#include <QString>

#include <functional>
#include <memory>

namespace documents {

class CargaLotesSeries {
public:
    CargaLotesSeries();

    // ---- Public variables, in and out ---------------------------------------------
    QString Deposito;
    bool MostrarForm = false;
    bool EsConsultaDeSerieLote = false;
    bool EsSerie = false;
    bool EsLote = false;
    bool EsSerieYLote = false;   // set by CargaDatos
    bool EsTalle = false;
    double Cantidad = 0;
    QString Articulo;
    QString ArticuloDescripcion;
    QString SeriesAnteriores;
    QString LotesAnteriores;
    QString Series;
    QString Lotes;
    QString SeriesExistentes;
    QString LotesExistentes;

    // ---- What the window shows ------------------------------------------------------
    QString caption() const { return caption_; }
    QString lblArticulo;
    ctl::FlexGrid& MSFlexGrid1() { return grilla_; }
    EditorCeldas& TxtEdit() { return editor_; }
    // The widths the column step chose, in letters "X" (0: unchanged).
    std::function<int(int letras)> anchoLetras;   // twips of n letters; headless 100 a letter

    // ---- Operations -----------------------------------------------------------------
    void CargaDatos();
    // The acceptance; true when it passed and the lists were built (the
    // window then hides). A value still open in the editor is checked and
    // taken first; a refusal keeps everything as it was.
    bool CmdAceptar_Click();
    // Whether the acceptance passed (the lists were built).
    bool aceptado() const { return aceptado_; }
    // The toolbar's two buttons (1 copy down, 2 empty below).
    void Toolbar1_ButtonClick(int boton);

    double SumaFilas(qint32 MenosCual) const;
    bool ValidaCantidadCantidadPedida() const;
    void CompletaTodoIgual();
    // Whether the last check of a cell refused it.
    bool errorValidacion() const { return errorValidacion_; }
    bool serieConCantidad() const { return serieConCantidad_; }

    // Query-mode filling (lotes_existencias.cpp).
    void VerificaAnterioresConsulta();
    void VerificaExistenciasEnGrilla();
    void DistribuyeCantidad();

private:
    EditorCeldas::Reglas reglasEditor();
    void InicializaGrid();
    void VerificaAnteriores();
    void AjustaAnchoColumnas();
    bool CampoValida(QString& valor, int fila);
    void enter();
    int ultimaColumna() const;
    bool aceptaConsulta();
    bool aceptaEntrada();
    QString listaColumna(int col, bool guionSiVacia) const;

    ctl::FlexGrid grilla_;
    EditorCeldas editor_;
    ClsCmnCptes& listas();
    std::unique_ptr<ClsCmnCptes> listas_;
    QString caption_ = QStringLiteral("Numeros de Serie");
    bool errorValidacion_ = false;
    bool serieConCantidad_ = false;
    bool aceptado_ = false;
};

// The stock statement of an article in a depot (the article is put in its
// stored form; the depot is given stored already).
QString sqlStockSeriesLotes(const QString& articulo, const QString& deposito);

} // namespace documents
