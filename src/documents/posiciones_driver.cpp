// The position and lot picking driver of the business-document class.
#include "documents/clscmncptes.h"
#include "documents/posiciones_ventana.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

namespace documents {

bool ClsCmnCptes::PidePosicionLote(const QString& Articulo, const QString& IdUnidad, double& Cantidad,
                                   const QString& Deposito, const QString& PosicionAnt, const QString& LoteAnt,
                                   QString& PosicionNVO, QString& LoteNvo, bool Posicion, bool Lote) {
    if (Cantidad == 0) {
        PosicionNVO.clear();
        LoteNvo.clear();
        return true;
    }
    FrmLoteyPosicion ventana;
    LoteYPosicion& d = ventana.logica();
    QString posiciones, lotes;
    double cantidad = Cantidad;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                d.Cantidad1 = Cantidad;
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
                ventana.CargaDatos();
                ventana.setEtiqueta(Articulo);
            },
            [&] { ui::port().runModal(ventana); },
            [&] {
                posiciones = d.Posiciones.trimmed();
                lotes = d.Lotes.trimmed();
                cantidad = d.Cantidad1;
            },
        },
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("PidePosicionLote"));
        });
    if (fin != core::StepsOutcome::Completed)
        return false;
    PosicionNVO = posiciones;
    LoteNvo = lotes;
    Cantidad = cantidad;
    return true;
}

} // namespace documents
