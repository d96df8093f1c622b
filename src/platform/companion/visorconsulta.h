#pragma once
// The query viewer: shows a statement's rows in a window.
#include <QString>

namespace vexalon2 {

class VisorConsulta {
public:
    // Runs `sql` on `conexion` through the installed query runner and shows
    // its rows in a window titled `titulo` (modal, through the UI port as
    // "frmVisorConsulta"). Raises core::VbError when the query cannot be run,
    // before any window shows.
    void MuestraConsulta(const QString& sql, const QString& conexion, const QString& titulo) const;
};

} // namespace vexalon2
