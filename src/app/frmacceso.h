#pragma once
// The login window "Control de Acceso": server, database, user, password and
// platform of the connection, and the list of registered connections
// ("BASES.TXT"), from which an entry fills the boxes. It registers a typed
// connection after testing it, and creates a desktop launcher for it.
//
// The callers (the database object's login step and the start-up) load it,
// fill the boxes, show it modally and read Aceptar and the boxes afterwards;
// "Conectar" and "Cancelar" only hide it. Every handler is a public member,
// so the window's logic runs in tests without showing it.
#include "db/frmacceso_port.h"
#include "platform/sql/dialect.h"

#include <QDialog>
#include <QString>

#include <optional>

class QEventLoop;
class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class DB_Dll;
}
namespace ctl {
class ComboBox;
class TextBox;
}

namespace app {

class FrmAcceso : public QDialog, public db::LoginWindow {
    Q_OBJECT
public:
    explicit FrmAcceso(QWidget* parent = nullptr);

    // The program's name over the boxes, and the web address under it
    // (none: the line is not shown).
    static QString tituloSuite();
    static QString direccionWeb();

    // ---- What the callers use ------------------------------------------------------
    QString windowName() const override { return QStringLiteral("frmAcceso"); }
    QWidget* widget() override { return this; }
    // The load steps run once until the window is unloaded: centred, list
    // filled (the first entry applied), hints, look.
    void load() override;
    void unload() override;
    bool cargada() const { return cargada_; }

    QString TxtDbName() const override;
    void setTxtDbName(const QString& v) override;
    // The server as the connection takes it: the server box, with the port
    // box's port when that is not the engine's own ("host:port"; a port in
    // the server box is replaced by the port box's). On the embedded engine
    // the box as it stands.
    QString TxtServidor() const override;
    void setTxtServidor(const QString& v) override;
    QString TxtUserId() const override;
    void setTxtUserId(const QString& v) override;
    QString TxtUserPassword() const override;
    void setTxtUserPassword(const QString& v) override;
    int CboPlataformaDB() const override;
    void setCboPlataformaDB(int index) override;
    bool Aceptar() const override { return aceptar_; }
    void setAceptar(bool v) override { aceptar_ = v; }

    QString TxtPuerto() const;
    void setTxtPuerto(const QString& v);
    QStringList entradasLista() const;   // the display names listed
    int entradaElegida() const;          // -1 when none
    void eligeEntrada(int fila);         // as a click on the entry

    // ---- Handlers -------------------------------------------------------------------------
    void bcAceptar_Click();        // "Conectar"
    void bcCancelar_Click();       // "Cancelar" (also Esc)
    void CmdRegistrar_Click();     // registers the typed connection
    void CmdLineaComando_Click();  // creates the desktop launcher
    void lstBases_DblClick(int fila);
    void Label8_Click();           // opens the web address

    // ---- Members ------------------------------------------------------------------------------
    // Registers the typed connection when there is no list yet; true when it
    // tried. Inside a registration (its connection's retry shows this window
    // again, and "Conectar" there answers it) it starts none.
    bool RegistrarBases();
    void llenarlist();
    void DatosBase(const QString& nombre);
    // Whether a connection with these login data opens (tried on a connection
    // of its own; never reports).
    bool ExisteBaseDeDatos(const QString& servidor, const QString& base, const QString& usuario,
                           const QString& clave, const QString& proveedor);
    void AsignarDatosBase();
    void MensajeInicial(ctl::TextBox* caja);

    // The hint a box shows while it is empty.
    static QString pista(const QString& nombreCaja);
    // The engine names the platform list shows, and the port the port box
    // starts with for the engine in use (empty on the embedded engine).
    static QString nombreMotor(sql::Engine motor);
    static QString puertoDelMotor();
    // The box the focus starts in when the window shows: the first of user,
    // password, database and server that is empty or holds its hint; the
    // user box when all are filled.
    ctl::TextBox* cajaInicial() const;

    // The controls, by their names.
    ctl::TextBox* txtUserId() const { return txtUserId_; }
    ctl::TextBox* txtUserPassword() const { return txtUserPassword_; }
    ctl::TextBox* txtDbName() const { return txtDbName_; }
    ctl::TextBox* txtServidor() const { return txtServidor_; }
    ctl::TextBox* txtPuerto() const { return txtPuerto_; }
    ctl::ComboBox* cboPlataformaDB() const { return cboPlataformaDB_; }
    QListWidget* lstBases() const { return lstBases_; }
    QPushButton* bcAceptar() const { return bcAceptar_; }
    QPushButton* bcCancelar() const { return bcCancelar_; }
    QPushButton* cmdRegistrar() const { return cmdRegistrar_; }
    QPushButton* cmdLineaComando() const { return cmdLineaComando_; }

    // The modal run. A registration's retry of its connection asks for this
    // window again while the caller's run of it waits under that
    // registration: the second run takes the window already in sight and
    // ends at "Conectar" or "Cancelar", leaving it in sight for the run
    // beneath.
    int exec() override;

public slots:
    void reject() override;   // Esc
    void done(int resultado) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void construye();
    void llenaPlataformas();
    // "Conectar" with another engine chosen in "Plataforma": that engine for
    // this run.
    void aplicaMotorElegido();

public:
    // Chooses the platform entry of an engine; false when the list lacks it.
    bool eligeMotor(sql::Engine motor);

private:
    // The registration. Run by "Conectar" (`conservaCajas`), the boxes keep
    // the connection it made for the caller to read, instead of the list's
    // first entry applied as the list is filled again.
    void registra(bool conservaCajas);
    // The display name of a connection when it may be listed: no comma in
    // it and not listed yet; otherwise the clerk is told why and nothing.
    std::optional<QString> nombreRegistrable(const QString& servidor, const QString& base);
    void enfocaCajaInicial();
    void arrancaRegistroOdbc(const QString& servidor, const QString& base);
    void abreConLoginDelServidor(db::DB_Dll& base);

    ctl::TextBox* txtUserId_ = nullptr;
    ctl::TextBox* txtUserPassword_ = nullptr;
    ctl::TextBox* txtDbName_ = nullptr;
    ctl::TextBox* txtServidor_ = nullptr;
    ctl::TextBox* txtPuerto_ = nullptr;
    ctl::ComboBox* cboPlataformaDB_ = nullptr;
    QListWidget* lstBases_ = nullptr;
    QPushButton* cmdRegistrar_ = nullptr;
    QPushButton* cmdLineaComando_ = nullptr;
    QPushButton* bcAceptar_ = nullptr;
    QPushButton* bcCancelar_ = nullptr;
    QLabel* label8_ = nullptr;

    bool cargada_ = false;
    bool aceptar_ = false;
    bool registrando_ = false;
    bool enEjecucion_ = false;               // in its caller's modal run
    QEventLoop* bucleInterior_ = nullptr;   // the run a registration's retry asked for
    QString rutaLista_;
    QString servidorBuscado_;
    QString baseBuscada_;
    // While a registration opens its connection: the database object's
    // retry fills the boxes with the server login it derived (blank, no
    // one's to see), and the clerk's own user and password stay instead.
    bool conservaUsuario_ = false;
};

// Makes this window the one the database objects show for their login.
void instalaVentanaAcceso();

} // namespace app
