// The position and lot picking driver of the business-document class.
#include "documents/clscmncptes.h"
#include "documents/dialogo_linea.h"
#include "documents/posiciones_ventana.h"

namespace documents {

// Hands the line's data to the window's logic, runs it through pideEnDialogo and gathers the
// result in locals. The output parameters are written only once that call reports completion, so a
// false return leaves the caller's lists and quantity as they were.
bool ClsCmnCptes::PidePosicionLote(const QString& Articulo, const QString& IdUnidad, double& Cantidad,
                                   const QString& Deposito, const QString& PosicionAnt, const QString& LoteAnt,
                                   QString& PosicionNVO, QString& LoteNvo, bool Posicion, bool Lote) {
    // A line without quantity has nothing to place: both lists come back empty and no window is
    // built.
    if (Cantidad == 0) {
        PosicionNVO.clear();
        LoteNvo.clear();
        return true;
    }
    FrmLoteyPosicion ventana;
    LoteYPosicion& d = ventana.logica();
    QString posiciones, lotes;
    // Starts at the line's own quantity, so a cancelled window, which sets only the two lists,
    // hands back the same figure.
    double cantidad = Cantidad;
    const bool completo = pideEnDialogo(
        ventana, Articulo,
        [&] {
            d.Cantidad1 = Cantidad;
            // One earlier list is enough: positions "|A1*3|" with no lots still set this flag.
            d.EsConsultaDePosicionLote = !PosicionAnt.isEmpty() || !LoteAnt.isEmpty();
            d.EsPosicion = Posicion;
            d.EsLote = Lote;
            d.IUNIDAD = IdUnidad;
            d.Articulo = Articulo;
            d.Deposito = Deposito;
            d.PosicionesAnteriores = PosicionAnt;
            d.LotesAnteriores = LoteAnt;
        },
        [&] {
            // Only an acceptance changes the line: Cancel, Escape or the
            // close box hand back what it had.
            if (!d.aceptado()) {
                posiciones = PosicionAnt;
                lotes = LoteAnt;
                return;
            }
            posiciones = d.Posiciones.trimmed();
            lotes = d.Lotes.trimmed();
            cantidad = d.Cantidad1;
        },
        QStringLiteral("PidePosicionLote"));
    if (!completo)
        return false;
    PosicionNVO = posiciones;
    LoteNvo = lotes;
    Cantidad = cantidad;
    return true;
}

} // namespace documents
