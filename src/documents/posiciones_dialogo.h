#pragma once
// The picking of storage positions (and lots) for one document line,
// without its window: the balances of the article in the depot by position
// (AC_SALDOSLAYOUT over MA_POSICIONES), the balance held without position,
// all in the line's unit; a proposal or the earlier choice restored; the
// quantities checked against the balances; and the choice handed back as a
// positions list ("|A1*3|*2|", the empty position for the depot's stock
// without one) and, with lots, a parallel lots list ("|L1||").
//
// The caller sets the public variables, calls CargaDatos, shows the window
// and reads the variables back. Messages go through the UI port.
#include "documents/clscmncptes.h"
#include "documents/editor_celdas.h"

#include "platform/controls/flexgrid.h"

#include <QString>

#include <functional>
#include <memory>

namespace documents {

class LoteYPosicion {
public:
    LoteYPosicion();

    // ---- Public variables ---------------------------------------------------------
    QString Deposito;
    QString IUNIDAD;
    bool MostrarForm = false;
    bool EsConsultaDePosicionLote = false;
    bool EsPosicion = false;
    bool EsLote = false;
    bool EsPosicionYLote = false;   // set by CargaDatos
    double Cantidad1 = 0;
    QString Articulo;
    QString ArticuloDescripcion;
    QString PosicionesAnteriores;
    QString LotesAnteriores;
    QString Posiciones;
    QString Lotes;

    // ---- What the window shows ------------------------------------------------------
    QString caption() const { return caption_; }
    QString lblArticulo;
    ctl::FlexGrid& MSFlexGrid1() { return grilla_; }
    EditorCeldas& TxtEdit() { return editor_; }
    std::function<int(int letras)> anchoLetras;   // twips of n letters; headless 100 a letter
    // Enter on the last row hands the focus to the Accept button.
    std::function<void()> focoAceptar;
    // The row of the balance without position; -1 when the depot has none.
    int filaSinPosicion() const { return filaSinPosicion_; }

    // ---- Operations -----------------------------------------------------------------
    void CargaDatos();
    // The acceptance; true when it passed and the lists were built. A value
    // still open in the editor is checked and taken first.
    bool CmdAceptar_Click();
    // Whether the acceptance passed (the lists were built).
    bool aceptado() const { return aceptado_; }
    // Toolbar: 1 copy down, 2 zero below, 3 propose again.
    void Toolbar1_ButtonClick(int boton);
    double SumaFilas(qint32 MenosCual) const;
    bool ValidaCantidadCantidadPedida() const;
    bool errorValidacion() const { return errorValidacion_; }

private:
    EditorCeldas::Reglas reglasEditor();
    void InicializaGrid();
    void VerificaAnteriores();
    void cargaSaldos(bool conLote);
    void agregaSinPosicion();
    void restauraAnteriores();
    void ProponerAutomaticamente();
    void AjustaAnchoColumnas();
    bool CampoValida(QString& valor, int fila);
    void enter();

    ctl::FlexGrid grilla_;
    EditorCeldas editor_;
    std::unique_ptr<ClsCmnCptes> listas_;
    QString caption_ = QStringLiteral("Posiciones");
    bool errorValidacion_ = false;
    int filaSinPosicion_ = -1;
    bool aceptado_ = false;
};

// The three balance statements of an article in a depot (both put in their
// stored forms): by position and lot, by position, and without position.
QString sqlSaldosPosicionLote(const QString& articulo, const QString& deposito);
QString sqlSaldosPosicion(const QString& articulo, const QString& deposito);
QString sqlSaldoSinPosicion(const QString& articulo, const QString& deposito);

// An earlier positions list split into positions and quantities ("A1*3"
// gives A1 and 3; "*2" the empty position and 2). Raises core::VbError 5 for
// an item without "*" or a last item without its closing "|".
void separaPosiciones(const QString& lista, QStringList& posiciones, QStringList& cantidades);

} // namespace documents
