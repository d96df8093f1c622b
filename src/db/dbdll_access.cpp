// The database object's path to an Access file: the file asked for when
// none is named or it cannot be found, the password when the file refuses
// the stored one. This platform opens no Access file: the data-access layer
// refuses the Jet provider with its own message, shown here.
#include "db/dbdll.h"

#include "db/connection_text.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

namespace db {

namespace {

// SQL states of the Jet provider.
bool fileProblem(const QString& state) {
    return state == QLatin1String("3024") || state == QLatin1String("3051") || state == QLatin1String("3044");
}
bool wrongPassword(const QString& state) { return state == QLatin1String("3031"); }

} // namespace

void DB_Dll::OpenLocalADODB(const QString& connString, const QString& cadenaID, const QString& cadenaPWD) {
    const auto pideArchivo = [this] {
        CmdDlg.TituloDialogo = QStringLiteral("Buscar Base de Datos");
        CmdDlg.FiltroArchivos = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
        CmdDlg.IndiceFiltro = 1;
        CmdDlg.CancelaConError = false;
        CmdDlg.NombreArchivo.clear();
        CmdDlg.MuestraAbrir();
        gDbName = CmdDlg.NombreArchivo;
        return !CmdDlg.Cancelado;
    };

    QString clausula;                 // the database password clause, once one was formed
    bool usoClaveGuardada = false;    // the stored password is tried once per call
    for (;;) {
        if (vb::Trim(gDbName).isEmpty() && !pideArchivo())
            return;
        const QString texto = !connString.isEmpty()
                                  ? connString
                                  : accessConnectionText(gProveedor, gDbName, gUsuario, gUserPassWord, gExtended,
                                                         clausula, cadenaID, cadenaPWD);
        gConnString = texto;
        try {
            gCnn.Open(texto);
            return;
        } catch (const core::VbError& e) {
            const QString estado = gCnn.Errors().Count() > 0 ? gCnn.Errors().Item(0).SQLState() : QString();
            if (fileProblem(estado)) {
                if (!pideArchivo())
                    return;
                continue;
            }
            if (wrongPassword(estado)) {
                bool ignoraPassword = false;   // Null and Empty count as false
                try {
                    ignoraPassword = !gIgnoraPassWord.isNull() && !gIgnoraPassWord.isEmpty() && gIgnoraPassWord.toBool();
                } catch (const core::VbError&) {
                }
                if (!usoClaveGuardada && ignoraPassword) {
                    usoClaveGuardada = true;
                    clausula = accessPasswordClause(gUserPassWord, false);
                    continue;
                }
                usoClaveGuardada = true;
                const QString tecleada =
                    ui::port().input(QStringLiteral("ingrese el password:"), QStringLiteral("Password Access"), QString());
                // An empty or cancelled answer gives up: asking without end helps nobody.
                if (tecleada.isEmpty())
                    return;
                clausula = accessPasswordClause(tecleada, true);
                continue;
            }
            ui::msgBox(QString::number(qint32(quint32(e.number()))) + QStringLiteral("  ") + e.description(), ui::Buttons::OK,
                       ui::Icon::Critical);
            return;
        }
    }
}

} // namespace db
