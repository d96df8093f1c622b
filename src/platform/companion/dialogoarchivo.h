#pragma once
// The file dialog object: set its properties, show it, read the chosen name.
#include <QString>

namespace vexalon2 {

class DialogoArchivo {
public:
    // Raised by MuestraAbrir/MuestraGuardar on cancel when CancelaConError is
    // set, as the callers' error traps expect.
    static constexpr long ErrorCancelado = 32755;

    // "Texto|*.txt|Todos|*.*": description and pattern pairs.
    QString FiltroArchivos;
    QString TituloDialogo;
    int IndiceFiltro = 1;            // 1-based
    bool CancelaConError = false;
    QString CarpetaInicial;
    // Before showing: the proposed name (a bare name, or a path whose folder
    // is where the dialog starts). After: the chosen full path, "" when none.
    QString NombreArchivo;
    // Whether the last dialog was closed without choosing.
    bool Cancelado = false;

    void MuestraAbrir();
    void MuestraGuardar();

private:
    void muestra(bool guardar);
};

} // namespace vexalon2
