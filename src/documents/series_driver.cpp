// The serial and lot drivers of the business-document class: each call
// fills a fresh entry dialog, shows it (or accepts it unseen) and reads it
// back. The outputs change only when the call ran to its end.
#include "documents/clscmncptes.h"
#include "documents/dialogo_linea.h"
#include "documents/lotes_ventana.h"

#include "app/settings.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

namespace documents {

namespace {

constexpr int kDocColArticulo = 0, kDocColItems = 24, kDocColCantidades = 25;

// Appends a list to the joined one, keeping one "|" between items.
void uneListaLotes(QString& unida, const QString& lista) {
    if (!unida.isEmpty() && lista.startsWith(QLatin1Char('|')))
        unida += lista.mid(1);
    else
        unida += lista;
}

} // namespace

bool ClsCmnCptes::PideSerieLote(const QString& Articulo, double Cantidad, const QString& SerieAnt,
                                const QString& LoteAnt, QString& SerieNvo, QString& LoteNvo, bool Serie, bool Lote,
                                bool Talle) {
    if (Cantidad == 0) {
        SerieNvo.clear();
        LoteNvo.clear();
        return true;
    }
    FrmCargaLotesySeries ventana;
    CargaLotesSeries& d = ventana.logica();
    QString series, lotes;
    const bool completo = pideEnDialogo(
        ventana, Articulo,
        [&] {
            d.Cantidad = Cantidad;
            d.EsSerie = Serie;
            d.EsLote = Lote;
            d.EsTalle = Talle;
            d.Articulo = Articulo;
            d.SeriesAnteriores = SerieAnt;
            d.LotesAnteriores = LoteAnt;
        },
        [&] {
            // Only an acceptance changes the line: Cancel, Escape or the
            // close box hand back what it had.
            series = d.aceptado() ? d.Series.trimmed() : SerieAnt;
            lotes = d.aceptado() ? d.Lotes.trimmed() : LoteAnt;
        },
        QStringLiteral("PideSerieLote"));
    if (!completo)
        return false;
    SerieNvo = series;
    LoteNvo = lotes;
    return true;
}

void ClsCmnCptes::CuentaLotesEnGrilla(const ctl::FlexGrid& Grilla, const QString& Articulo, QString& LotesEnGrid,
                                      QString& CantidadesEnGrid, qint32 FilaExcluida) const {
    QString items, cantidades;
    if (Grilla.Cols() > kDocColCantidades) {
        for (int f = 1; f < Grilla.Rows(); ++f) {
            if (f == FilaExcluida
                || Grilla.TextMatrix(f, kDocColArticulo).compare(Articulo, Qt::CaseInsensitive) != 0)
                continue;
            uneListaLotes(items, Grilla.TextMatrix(f, kDocColItems));
            uneListaLotes(cantidades, Grilla.TextMatrix(f, kDocColCantidades));
        }
    }
    LotesEnGrid = items;
    CantidadesEnGrid = cantidades;
}

bool ClsCmnCptes::PideSerieLote_Salidas(const ctl::FlexGrid& Grilla, const QString& Articulo,
                                        const QString& Descripcion, double& Cantidad, const QString& SeriesLoteAnt,
                                        const QString& CantidadANT, QString& SeriesLoteNvo, QString& CantidadesNvo,
                                        bool Lote, bool Serie, bool Talle, QString& Deposito, bool MostrarForm,
                                        qint32 FilaLinea) {
    if (Deposito.isEmpty())
        Deposito = app::Cfg(QStringLiteral("DepositoDefault"));
    if (Cantidad == 0)
        return true;
    // The line being edited is not one of the "other" lines: its own
    // earlier choice must not lower the stock it is offered. Only its row
    // number says which line it is (another line may hold the very same
    // choice); without one, every line of the article counts.
    const qint32 fila = FilaLinea >= 1 && FilaLinea < Grilla.Rows() ? FilaLinea : -1;
    FrmCargaLotesySeries ventana;
    CargaLotesSeries& d = ventana.logica();
    QString items = SeriesLoteAnt, cantidades = CantidadANT;
    double cantidad = Cantidad;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                d.Cantidad = Cantidad;
                d.Articulo = Articulo;
                d.EsConsultaDeSerieLote = true;
                d.EsLote = Lote;
                d.EsSerie = Serie;
                d.EsTalle = Talle;
                d.Deposito = vexalon2::gUtiles().CompletaCodigo(Deposito.trimmed(), 4);
                d.Lotes = SeriesLoteAnt;
                d.Series = CantidadANT;
            },
            [&] { CuentaLotesEnGrilla(Grilla, Articulo, d.LotesExistentes, d.SeriesExistentes, fila); },
            [&] {
                ventana.CargaDatos();
                ventana.setEtiqueta(Articulo + QStringLiteral(" - ") + Descripcion);
                d.MostrarForm = MostrarForm;
            },
            [&] {
                if (MostrarForm)
                    ui::port().runModal(ventana);
                else
                    d.CmdAceptar_Click();
            },
            [&] {
                items = d.Lotes;
                cantidades = d.Series;
                cantidad = d.Cantidad;
            },
        },
        dialogoDeLinea(QStringLiteral("PideSerieLote_Salidas")));
    if (fin != core::StepsOutcome::Completed)
        return false;
    SeriesLoteNvo = items;
    CantidadesNvo = cantidades;
    Cantidad = cantidad;
    return true;
}

} // namespace documents
