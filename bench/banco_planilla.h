#pragma once
// A count sheet as the benchmarks drive it.

#include "counts/carga.h"

#include <QString>

namespace banco {

// The bench's workstation and user, and no paged grid filled after each
// command: the benchmarks time the commands, not the grid's own filling.
inline void preparaPlanilla(counts::Planilla& p) {
    p.Equipo = QStringLiteral("BANCO");
    p.Usuario = QStringLiteral("BANCO");
    p.cargaGrilla = [](const QString&, int) {};
}

// A new sheet `id` of depot 1 dated 31/01/2024, to be loaded with the stock
// bounds `desde` … `hasta`.
inline void planillaNueva(counts::Planilla& p, const QString& id, const QString& desde, const QString& hasta) {
    preparaPlanilla(p);
    p.IdInventario = id;
    p.Fecha = QStringLiteral("31/01/2024");
    p.IdDeposito = QStringLiteral("1");
    p.ModoAlta = true;
    p.filtros.StockDesde = desde;
    p.filtros.StockHasta = hasta;
}

} // namespace banco
