#pragma once
// Qt's own dialogs (file dialogs, the print dialog, the buttons of message
// boxes) speak the program's language: Spanish, with Spanish dates and
// numbers.
#include <QString>

class QTranslator;

namespace app {

// To be called before the application object exists. A workstation without
// regional settings (the C or POSIX locale, or none) gives Qt the program's
// own Spanish ones as the system's, which Qt's dialogs read (the dates of the
// file dialog among them); a workstation with settings of its own keeps
// them. The environment the program and the programs it starts see is left
// as it was.
void preparaLocaleQt();

// Installs Qt's Spanish translations ("qtbase_es.qm", from the Qt
// translations package) on the running application, with the few texts of
// Qt's dialogs that catalogue lacks, and returns the translator, which
// belongs to the application (deleting it takes the lacking texts along).
// Null when no application runs or the catalogue is not installed: the
// dialogs then stay in English and nothing else changes.
QTranslator* instalaTraduccionesQt(const QString& carpeta = QString());

// Where Qt keeps its translations on this machine.
QString carpetaTraduccionesQt();

} // namespace app
