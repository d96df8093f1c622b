#pragma once
// Qt's own dialogs (file dialogs, the print dialog, the buttons of message
// boxes) speak the program's language: Spanish.
#include <QString>

class QTranslator;

namespace app {

// Installs Qt's Spanish translations ("qtbase_es.qm", from the Qt
// translations package) on the running application and returns the
// translator, which belongs to the application. Null when no application
// runs or the catalogue is not installed: the dialogs then stay in English
// and nothing else changes.
QTranslator* instalaTraduccionesQt(const QString& carpeta = QString());

// Where Qt keeps its translations on this machine.
QString carpetaTraduccionesQt();

} // namespace app
